#include "kit/InputFocusDismissal.h"

#include "kit/NuvoraInputRegionView.h"
#include "kit/UiBus.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace nuvora {

namespace {

// The top-level widget that `window` shows, if any.
QWidget *widgetOf(const QObject *window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

} // namespace

InputFocusDismissal::InputFocusDismissal(UiBus &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

InputFocusDismissal::~InputFocusDismissal()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void InputFocusDismissal::endEditing(QWidget *window)
{
    if (!window)
        return;
    // Fields that observe the notice may delete widgets; keep hold of the window.
    QPointer<QWidget> guard(window);
    m_bus.postEndEditing(window);
    if (!guard)
        return;
    if (QWidget *focus = guard->focusWidget(); focus && focus != guard)
        focus->clearFocus();
    if (guard)
        guard->setFocus(Qt::OtherFocusReason);
}

void InputFocusDismissal::pressed(QObject *target, const QPointF &position)
{
    QWidget *window = widgetOf(target);
    if (window && window->windowType() == Qt::Popup)
        return;
    // Without a window of its own the press ends editing in the active window, as no
    // region can hold it.
    QWidget *ending = window ? window : QApplication::activeWindow();
    if (!ending)
        return;
    if (window && NuvoraInputRegionView::contains(window, position))
        return;
    endEditing(ending);
}

bool InputFocusDismissal::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Seen once, where the press enters the application: at its window.
        auto *press = static_cast<QMouseEvent *>(event);
        if (watched->isWindowType() && press->button() == Qt::LeftButton)
            pressed(watched, press->position());
        break;
    }
    case QEvent::WindowDeactivate:
        // Sent to a window and then to each of its children; the window's is the one.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
            && static_cast<QWidget *>(watched)->windowType() != Qt::Popup)
            endEditing(static_cast<QWidget *>(watched));
        break;
    default:
        break;
    }
    return false;
}

} // namespace nuvora

#include "moc_InputFocusDismissal.cpp"
