#pragma once

namespace nuvora {

class NuvoraUpdateStatus;
class Store;
class UiBus;
class UpdateActions;

// What the interface's two root views, the menu panel and the settings screen, are
// given by the shell in place of process-wide objects: the account store, the update
// status and actions, and the in-window notifications. Each root view hands its
// children the pieces they use. Everything referred to outlives the views.
struct ViewContext {
    Store &store;
    // The version the update controller last offered.
    NuvoraUpdateStatus &updateStatus;
    // What the update controls do; null without an update controller, and then they
    // do nothing.
    UpdateActions *updateActions;
    UiBus &bus;
};

} // namespace nuvora
