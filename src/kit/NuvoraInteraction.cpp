/*
 * Filters the events of one control to keep its hover flag, takes the pressed flag from the owner,
 * and sends an animated value towards the progress the two flags and the enabled state give. The
 * flags change at once while the number follows, and each step of the number is passed on as
 * progressChanged. The starting hover state is set once, when the control is polished or first
 * shown.
 */
#include "kit/NuvoraInteraction.h"

#include "kit/ControlContext.h"
#include "kit/Easing.h"
#include "kit/Squircle.h"

#include <QEvent>
#include <QHoverEvent>
#include <QWidget>

namespace nuvora {

NuvoraInteraction::NuvoraInteraction(QWidget *control, qreal radius)
    : QObject(control), m_control(control), m_radius(radius), m_progress(new AnimatedValue(control))
{
    control->setAttribute(Qt::WA_Hover);
    control->installEventFilter(this);
    connect(m_progress, &AnimatedValue::valueChanged, this, &NuvoraInteraction::progressChanged);
    // A control that is already polished may not send another Polish event, so the state is set up
    // here.
    if (control->testAttribute(Qt::WA_WState_Polished))
        start();
}

qreal NuvoraInteraction::progressFor(bool enabled, bool hovered, bool pressed)
{
    if (!enabled)
        return 0;
    if (hovered)
        return pressed ? 0.55 : 1;
    return pressed ? 0.35 : 0;
}

qreal NuvoraInteraction::targetProgress() const { return progressFor(m_control->isEnabled(), m_hovered, m_pressed); }

void NuvoraInteraction::start()
{
    // The developer hover switch is read where the control sits, so only once it
    // has its place; every control starts hovered under it and shows that at once.
    m_started = true;
    m_hovered = ControlContext::hoverAll(m_control);
    // Jumps rather than animates, and hoveredChanged is not emitted for this starting state.
    m_progress->jumpTo(targetProgress());
}

void NuvoraInteraction::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    // Retargets a hover animation still under way: pressing a hovered control heads for 0.55, and
    // releasing it heads back to 1.
    m_progress->animateTo(targetProgress(), 0.1, Easing::easeOut());
}

void NuvoraInteraction::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_progress->animateTo(targetProgress(), hovered ? 0.32 : 0.26, Easing::hover());
    Q_EMIT hoveredChanged(hovered);
}

bool NuvoraInteraction::inside(const QPointF &position) const
{
    const QRectF bounds = m_control->rect();
    // The plain rectangle test comes first and spares building the path for points outside it; the
    // path then rejects the cut-off corners.
    return bounds.contains(position) && Squircle::path(bounds, m_radius).contains(position);
}

bool NuvoraInteraction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
        // Later Show events must not run start() again, as that would overwrite the current hover
        // flag.
        if (!m_started)
            start();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QPointF at = static_cast<QHoverEvent *>(event)->position();
        setHovered(m_control->isEnabled() && (inside(at) || ControlContext::hoverAll(m_control)));
        break;
    }
    case QEvent::HoverLeave:
        setHovered(m_control->isEnabled() && ControlContext::hoverAll(m_control));
        break;
    case QEvent::EnabledChange:
        // The flags are left alone here; targetProgress() gives 0 while the control is disabled,
        // and their values count again once it is enabled.
        m_progress->jumpTo(targetProgress());
        break;
    default:
        break;
    }
    // Events are only observed, so the control still handles each one itself.
    return false;
}

} // namespace nuvora

#include "moc_NuvoraInteraction.cpp"
