/*
 * Registers three interface factories with Qt, which asks the one installed last first, so
 * LayoutOrder's comes before the other two.
 */
#include "kit/KitAccessibility.h"

#include "kit/AccessibleControl.h"
#include "kit/AccessibleValue.h"
#include "kit/LayoutOrder.h"

#include <QAccessible>

namespace nuvora {

void KitAccessibility::install()
{
    QAccessible::installFactory(AccessibleControl::interfaceFor);
    QAccessible::installFactory(AccessibleValue::interfaceFor);
    QAccessible::installFactory(LayoutOrder::interfaceFor);
}

} // namespace nuvora
