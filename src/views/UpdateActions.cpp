/*
 * Runs an update check as three ordered calls on one interface, or none for null.
 */
#include "views/UpdateActions.h"

namespace nuvora {

UpdateActions::~UpdateActions() = default;

void requestUpdateCheck(UpdateActions *actions)
{
    if (!actions)
        return;
    actions->closePopup();
    actions->activateApplication();
    actions->checkForUpdates();
}

} // namespace nuvora
