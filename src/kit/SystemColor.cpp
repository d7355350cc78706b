#include "kit/SystemColor.h"

#include "kit/NuvoraTheme.h"

namespace nuvora::SystemColor {

QColor orange(ColorScheme scheme, qreal opacity)
{
    // Slightly lighter on dark backgrounds, as the desktop's own warning colours are.
    static const AdaptiveColor color("SystemOrange", QColor::fromRgbF(1.0f, 0.584f, 0.0f),
                                     QColor::fromRgbF(1.0f, 0.624f, 0.039f));
    return color(scheme, opacity);
}

QColor red(ColorScheme scheme, qreal opacity)
{
    // Deeper than the desktop's usual red in the light scheme and lighter in the dark
    // one, so that a 12-point label stays readable on a hovered button.
    static const AdaptiveColor color("SystemRed", QColor::fromRgbF(0.76f, 0.11f, 0.09f),
                                     QColor::fromRgbF(1.0f, 0.65f, 0.62f));
    return color(scheme, opacity);
}

QColor secondary(ColorScheme scheme) { return NuvoraTheme::ink(scheme, scheme == ColorScheme::dark ? 0.55 : 0.5); }

QColor tertiary(ColorScheme scheme) { return NuvoraTheme::ink(scheme, scheme == ColorScheme::dark ? 0.25 : 0.26); }

} // namespace nuvora::SystemColor
