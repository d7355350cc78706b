/*
 * Bridges widgets that also implement KitAccessible to Qt's accessibility. The factory finds that
 * base by a dynamic cast and wraps the widget in an interface that asks the control anew at each
 * query, so nothing is cached here. Text kinds other than name and value come from
 * QAccessibleWidget.
 */
#include "kit/KitAccessible.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QWidget>

namespace nuvora {

namespace {

class ControlInterface final : public QAccessibleWidget {
public:
    ControlInterface(QWidget *widget, KitAccessible *control)
        : QAccessibleWidget(widget, control->accessibleRole()), m_control(control)
    {
    }

    QAccessible::Role role() const override { return m_control->accessibleRole(); }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        // A name set on the widget wins over the control's own title.
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? m_control->accessibleTitle() : name;
        }
        case QAccessible::Value:
            return m_control->accessibleValue();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        const QAccessible::State own = m_control->accessibleState();
        // Flags are only added to Qt's: a control can turn `checked` on but cannot clear a flag
        // the base has set. Own flags outside this list are not passed on.
        result.checkable |= own.checkable;
        result.checked |= own.checked;
        result.expandable |= own.expandable;
        result.expanded |= own.expanded;
        result.collapsed |= own.collapsed;
        result.hasPopup |= own.hasPopup;
        result.selectable |= own.selectable;
        result.selected |= own.selected;
        return result;
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return {};
        return m_control->accessibleActions();
    }

    void doAction(const QString &action) override
    {
        // Checked again because a caller may hold action names read before the widget was disabled
        // or its actions changed.
        if (widget()->isEnabled() && m_control->accessibleActions().contains(action))
            m_control->doAccessibleAction(action);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The same object as the widget, seen through its other base; not owned.
    KitAccessible *m_control;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *control = dynamic_cast<KitAccessible *>(widget))
        return new ControlInterface(widget, control);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

QStringList KitAccessible::accessibleActions() const { return {QAccessibleActionInterface::pressAction()}; }

void KitAccessible::install()
{
    // The static's initialiser runs once, so repeated calls register one factory.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace nuvora
