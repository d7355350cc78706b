#pragma once

#include "services/LoginItem.h"

#include <stdexcept>

namespace nuvora::test {

// A login item in memory. Registering enables it (or leaves it waiting for the
// user's approval when `needsApproval`); `failChanges` makes both changes throw.
class FakeLoginItem final : public LoginItem {
public:
    Status current = Status::notRegistered;
    bool needsApproval = false;
    bool failChanges = false;
    int changes = 0;

    Status status() const override { return current; }

    void registerItem() override
    {
        change();
        current = needsApproval ? Status::requiresApproval : Status::enabled;
    }

    void unregisterItem() override
    {
        change();
        current = Status::notRegistered;
    }

private:
    void change()
    {
        ++changes;
        if (failChanges)
            throw std::runtime_error("login item unavailable");
    }
};

} // namespace nuvora::test
