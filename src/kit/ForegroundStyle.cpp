/*
 * Finds a level's colour from one base, the enclosing control's colour if there is one and the ink
 * otherwise, combined with an opacity that depends on level and scheme.
 */
#include "kit/ForegroundStyle.h"

#include "kit/AdaptiveColor.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"
#include "kit/SystemColor.h"

namespace nuvora {

qreal foregroundOpacity(ForegroundStyle style, ColorScheme scheme)
{
    // The desktop's levels are the opaque ink at these opacities.
    switch (style) {
    case ForegroundStyle::primary:
        return 1.0;
    case ForegroundStyle::secondary:
        // Only the alpha of the system colour is taken; its hue plays no part in the result.
        return SystemColor::secondary(scheme).alphaF();
    case ForegroundStyle::tertiary:
        return SystemColor::tertiary(scheme).alphaF();
    }
    return 1.0;
}

QColor foregroundColor(const QWidget *widget, ForegroundStyle style)
{
    const ColorScheme scheme = ControlContext::colorScheme(widget);
    const QColor base = ControlContext::controlForeground(widget).value_or(NuvoraTheme::ink(scheme));
    return withOpacity(base, foregroundOpacity(style, scheme));
}

} // namespace nuvora
