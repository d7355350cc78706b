#include "kit/SystemColor.h"

namespace nuvora::SystemColor {

const AdaptiveColor &orange()
{
    static const AdaptiveColor color("systemOrange", QColor(255, 149, 0), QColor(255, 159, 10));
    return color;
}

QColor label(ColorScheme scheme, qreal alpha)
{
    const float value = scheme == ColorScheme::dark ? 1.0f : 0.0f;
    return QColor::fromRgbF(value, value, value, float(alpha));
}

} // namespace nuvora::SystemColor
