/*
 * Reduces hover events to yes, no or not concerned, testing the pointer's position against the
 * widget's rectangle.
 */
#include "kit/PointerHover.h"

#include <QHoverEvent>
#include <QWidget>

namespace nuvora::PointerHover {

std::optional<bool> follow(const QWidget *widget, const QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        return widget->isEnabled()
               && widget->rect().contains(static_cast<const QHoverEvent *>(event)->position().toPoint());
    // Leaving is reported even while disabled.
    case QEvent::HoverLeave:
        return false;
    default:
        return std::nullopt;
    }
}

} // namespace nuvora::PointerHover
