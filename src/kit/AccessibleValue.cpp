/*
 * Lets a button carry a value for screen readers in a dynamic property, whose presence also marks
 * the button as opted in. enable stores an empty value, interfaceFor gives marked buttons a
 * ValueButton, and set changes the value and announces it. ValueButton reads the value and the
 * button's state afresh on each question and keeps no copy.
 */
#include "kit/AccessibleValue.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>

namespace nuvora::AccessibleValue {

namespace {

constexpr char property[] = "nuvoraAccessibleValue";

class ValueButton final : public QAccessibleWidget {
public:
    explicit ValueButton(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        case QAccessible::Value:
            return of(widget());
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        if (button()->isCheckable()) {
            state.checkable = true;
            state.checked = button()->isChecked();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        // A press on a disabled button is dropped here and not handed to the base class.
        // animateClick shows the button pressed and clicks it a moment later, so the click comes
        // after this call has returned.
        if (name == pressAction()) {
            if (widget()->isEnabled())
                button()->animateClick();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because interfaceFor creates this interface only for a QAbstractButton.
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(object()); }
};

} // namespace

QAccessibleInterface *interfaceFor(const QString &, QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (button && button->property(property).isValid())
        return new ValueButton(button);
    return nullptr;
}

void enable(QAbstractButton *button)
{
    // An empty QString is still a valid QVariant, which is what interfaceFor tests. The check
    // keeps a value that was set earlier.
    if (!button->property(property).isValid())
        button->setProperty(property, QString());
}

void set(QAbstractButton *button, const QString &value)
{
    enable(button);
    // Setting the same value again sends no event.
    if (of(button) == value)
        return;
    // Stored before the event goes out, so a reader that asks in answer to it gets the new value.
    button->setProperty(property, value);
    QAccessibleValueChangeEvent event(button, value);
    QAccessible::updateAccessibility(&event);
}

QString of(const QWidget *widget) { return widget->property(property).toString(); }

} // namespace nuvora::AccessibleValue
