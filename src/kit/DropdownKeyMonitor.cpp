#include "kit/DropdownKeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace nuvora {

DropdownKeyMonitor::DropdownKeyMonitor(QObject *parent) : QObject(parent) {}

DropdownKeyMonitor::~DropdownKeyMonitor() { stop(); }

void DropdownKeyMonitor::start()
{
    if (m_running || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_running = true;
}

void DropdownKeyMonitor::stop()
{
    if (!m_running)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_running = false;
}

bool DropdownKeyMonitor::passes(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

bool DropdownKeyMonitor::claims(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_Down:
    case Qt::Key_Up:
        return true;
    default:
        return false;
    }
}

bool DropdownKeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (passes(key->modifiers()))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override keeps a shortcut of the window from taking the key;
        // the press itself then comes here.
        if (!claims(key->key()))
            return false;
        key->accept();
        return true;
    }
    // A press reaches its window first and then, if nobody took it, the focused
    // widget and its parents; only the first of these is the user's press.
    if (!watched->isWindowType() || !m_handler)
        return false;
    return m_handler(key->key());
}

} // namespace nuvora

#include "moc_DropdownKeyMonitor.cpp"
