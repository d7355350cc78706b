#pragma once

#include "kit/AdaptiveColor.h"
#include "kit/ForegroundStyle.h"

#include <QColor>

#include <functional>

class QWidget;

namespace nuvora {

// What a text or a symbol is drawn in: a level of the ambient foreground (primary
// by default), or a colour of its own for each scheme (the warning orange, a palette
// colour at an opacity of the view's). Resolved where the view sits, when it paints.
//
//     label->setForeground(ForegroundStyle::secondary);
//     label->setForeground(ForegroundColor::fixed([](ColorScheme s) { return SystemColor::orange(s); }));
class ForegroundColor {
public:
    using Color = std::function<QColor(ColorScheme)>;

    // A level of the ambient foreground.
    ForegroundColor(ForegroundStyle style = ForegroundStyle::primary) : m_style(style) {}
    // A colour of its own, whatever the surroundings publish.
    static ForegroundColor fixed(Color color);
    static ForegroundColor fixed(const AdaptiveColor &color, qreal opacity = 1.0);
    // The warning orange: errors, failures, low quota.
    static ForegroundColor warning();

    // The level; primary for a colour of its own.
    ForegroundStyle style() const { return m_style; }
    bool isFixed() const { return bool(m_color); }

    QColor resolve(const QWidget *widget) const;

private:
    ForegroundStyle m_style;
    Color m_color;
};

} // namespace nuvora
