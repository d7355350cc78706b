/*
 * Runs the kit's accessibility set-up, then adds the disclosure header's factory, which Qt
 * consults before earlier ones.
 */
#include "views/ViewAccessibility.h"

#include "kit/KitAccessibility.h"
#include "views/NuvoraDisclosureHeaderStyle.h"

#include <QAccessible>

namespace nuvora {

void ViewAccessibility::install()
{
    KitAccessibility::install();
    QAccessible::installFactory(NuvoraDisclosureHeaderStyle::accessibleInterface);
}

} // namespace nuvora
