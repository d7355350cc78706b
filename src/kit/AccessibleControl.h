#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

namespace nuvora {

// What a custom-painted control of the kit tells assistive technology (AT-SPI on
// Linux): its role, its name (the widget's accessible name, else its title), its
// value, its states beyond the widget's own (focus, enabled, visibility) and the
// actions it offers. A control inherits this beside its widget class; the interface
// comes from the factory KitAccessibility installs.
class AccessibleControl {
public:
    virtual ~AccessibleControl() = default;

    virtual QAccessible::Role accessibleRole() const = 0;
    virtual QString accessibleTitle() const = 0;
    virtual QString accessibleValue() const { return {}; }
    virtual QAccessible::State accessibleState() const { return {}; }
    // Names as QAccessibleActionInterface spells them; pressAction by default.
    virtual QStringList accessibleActions() const;
    virtual void doAccessibleAction(const QString &action) = 0;

    // The factory that gives every AccessibleControl widget its interface; null for
    // any other object.
    static QAccessibleInterface *interfaceFor(const QString &className, QObject *object);
};

} // namespace nuvora
