#include "kit/ForegroundStyle.h"

#include "kit/AdaptiveColor.h"
#include "kit/KitContext.h"
#include "kit/NuvoraTheme.h"

namespace nuvora {

qreal foregroundOpacity(ForegroundStyle style, ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    switch (style) {
    case ForegroundStyle::primary:
        return 1.0;
    case ForegroundStyle::secondary:
        return dark ? 0.55 : 0.5;
    case ForegroundStyle::tertiary:
        return dark ? 0.25 : 0.26;
    }
    return 1.0;
}

QColor foregroundColor(const QWidget *widget, ForegroundStyle style)
{
    const ColorScheme scheme = KitContext::colorScheme(widget);
    const QColor base = KitContext::controlForeground(widget).value_or(NuvoraTheme::ink(scheme));
    return withOpacity(base, foregroundOpacity(style, scheme));
}

} // namespace nuvora
