#pragma once

#include "kit/UiBus.h"
#include "views/NuvoraUpdateStatus.h"
#include "views/ViewContext.h"

namespace nuvora::test {

// What the shell keeps for the root views, for tests that make them: a notification
// bus, an update status with nothing offered, and no update actions unless a test
// sets them.
struct ViewParts {
    UiBus bus;
    NuvoraUpdateStatus updateStatus;
    UpdateActions *updateActions = nullptr;

    ViewContext over(Store &store)
    {
        return {.store = store, .updateStatus = updateStatus, .updateActions = updateActions, .bus = bus};
    }
};

} // namespace nuvora::test
