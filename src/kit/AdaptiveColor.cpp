/*
 * Picks a colour's light or dark value and scales its alpha, clamping computed channels to 0 to 1.
 */
#include "kit/AdaptiveColor.h"

#include <algorithm>

namespace nuvora {

QColor AdaptiveColor::operator()(ColorScheme scheme, qreal opacity) const
{
    const QColor &color = scheme == ColorScheme::dark ? m_dark : m_light;
    return opacity == 1.0 ? color : withOpacity(color, opacity);
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Half opacity on an alpha of 0.5 gives 0.25.
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QColor grey(qreal level)
{
    const float value = float(std::clamp(level, 0.0, 1.0));
    return QColor::fromRgbF(value, value, value, 1.0f);
}

} // namespace nuvora
