/*
 * Gives custom-painted widgets an accessibility interface that answers from their
 * AccessibleControl part. Qt hands an object to interfaceFor, which creates a ControlInterface for
 * such a widget; the interface then looks the part up again for each question about role, name,
 * value, state or actions. Without that part it answers as QAccessibleWidget does, or offers no
 * actions.
 */
#include "kit/AccessibleControl.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QWidget>

namespace nuvora {

namespace {

// Asks the control afresh on every call: while its widget is being destroyed the
// control's own part is already gone, and the interface answers as a plain widget.
class ControlInterface final : public QAccessibleWidget {
public:
    ControlInterface(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::Role role() const override
    {
        // The new variable hides the method of the same name in its own initialiser, so this-> is
        // needed.
        const AccessibleControl *control = this->control();
        return control ? control->accessibleRole() : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text kind) const override
    {
        const AccessibleControl *control = this->control();
        if (!control)
            return QAccessibleWidget::text(kind);
        switch (kind) {
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? control->accessibleTitle() : name;
        }
        case QAccessible::Value:
            return control->accessibleValue();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        const AccessibleControl *control = this->control();
        if (!control)
            return result;
        const QAccessible::State own = control->accessibleState();
        // Flags are only added, so a control can't clear what the widget reports, and flags not
        // listed here are not taken over from it.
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
        const AccessibleControl *control = this->control();
        if (!control || !widget()->isEnabled())
            return {};
        return control->accessibleActions();
    }

    void doAction(const QString &action) override
    {
        AccessibleControl *control = this->control();
        // A name the control does not offer at this moment is ignored, so doAccessibleAction sees
        // only names from its own current list.
        if (control && widget()->isEnabled() && control->accessibleActions().contains(action))
            control->doAccessibleAction(action);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // A cast across at run time, since AccessibleControl is no base of QWidget; it gives null when
    // the part is not there.
    AccessibleControl *control() const { return dynamic_cast<AccessibleControl *>(widget()); }
};

} // namespace

QAccessibleInterface *AccessibleControl::interfaceFor(const QString &, QObject *object)
{
    // The type check makes the static_cast below valid. A null result leaves the object to Qt's
    // other factories.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *control = dynamic_cast<AccessibleControl *>(widget))
        return new ControlInterface(widget, control->accessibleRole());
    return nullptr;
}

QStringList AccessibleControl::accessibleActions() const { return {QAccessibleActionInterface::pressAction()}; }

} // namespace nuvora
