#pragma once

#include "kit/ColorScheme.h"

#include <QColor>

namespace nuvora {

// A named colour with one value for the light and one for the dark scheme. Views
// resolve it where they draw, against the scheme in effect there:
//     painter.setPen(NuvoraTheme::ink(ControlContext::colorScheme(this), 0.78));
class AdaptiveColor {
public:
    AdaptiveColor(const char *name, const QColor &light, const QColor &dark)
        : m_name(name), m_light(light), m_dark(dark)
    {
    }

    // The dark value for the dark scheme, the light value for every other scheme; at
    // `opacity` times the colour's own alpha.
    QColor operator()(ColorScheme scheme, qreal opacity = 1.0) const;

    const char *name() const { return m_name; }
    const QColor &light() const { return m_light; }
    const QColor &dark() const { return m_dark; }

private:
    const char *m_name;
    QColor m_light;
    QColor m_dark;
};

// `color` with its alpha multiplied by `opacity`, as stacked opacities combine.
QColor withOpacity(QColor color, qreal opacity);

// An opaque sRGB grey of `level` between 0 (black) and 1 (white).
QColor grey(qreal level);

} // namespace nuvora
