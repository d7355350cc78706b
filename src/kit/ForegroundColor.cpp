/*
 * Chooses in resolve() between a colour function, which wins when set, and a level of the ambient
 * foreground. Nothing is cached, so each call uses the widget's current scheme.
 */
#include "kit/ForegroundColor.h"

#include "kit/ControlContext.h"
#include "kit/SystemColor.h"

namespace nuvora {

// An empty `color` leaves the result unfixed, and it then resolves as the primary level.
ForegroundColor ForegroundColor::fixed(Color color)
{
    ForegroundColor result;
    result.m_color = std::move(color);
    return result;
}

ForegroundColor ForegroundColor::fixed(const AdaptiveColor &color, qreal opacity)
{
    return fixed([color, opacity](ColorScheme scheme) { return color(scheme, opacity); });
}

ForegroundColor ForegroundColor::warning()
{
    return fixed([](ColorScheme scheme) { return SystemColor::orange(scheme); });
}

QColor ForegroundColor::resolve(const QWidget *widget) const
{
    if (m_color)
        return m_color(ControlContext::colorScheme(widget));
    return foregroundColor(widget, m_style);
}

} // namespace nuvora
