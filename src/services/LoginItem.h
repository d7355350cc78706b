#pragma once

namespace nuvora {

// Whether the application starts when the user logs in to the desktop.
class LoginItem {
public:
    enum class Status { enabled, notRegistered, requiresApproval };

    virtual ~LoginItem() = default;

    virtual Status status() const = 0;
    // Both throw std::exception when the change cannot be made.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

} // namespace nuvora
