#include "views/UpdateActions.h"

namespace nuvora {

namespace {

UpdateActions *current = nullptr; // main thread only

} // namespace

UpdateActions::~UpdateActions()
{
    if (current == this)
        current = nullptr;
}

void UpdateActions::setRegistered(UpdateActions *actions) { current = actions; }

UpdateActions *UpdateActions::registered() { return current; }

void requestUpdateCheck()
{
    UpdateActions *actions = UpdateActions::registered();
    if (!actions)
        return;
    actions->closePopup();
    actions->activateApplication();
    actions->checkForUpdates();
}

} // namespace nuvora
