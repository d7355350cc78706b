#pragma once

#include "platform/SleepWatcher.h"

namespace nuvora::test {

// Wake from sleep on demand.
class FakeSleepWatcher final : public SleepWatcher {
public:
    void wake() { Q_EMIT woke(); }
};

} // namespace nuvora::test
