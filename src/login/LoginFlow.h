#pragma once

#include "core/ConnectedAccount.h"
#include "core/NuvoraError.h"

#include <QObject>

#include <exception>
#include <functional>
#include <variant>

namespace nuvora {

// The one result of a sign-in: the account with its credential, or the failure.
using LoginResult = std::variant<ConnectedAccount, std::exception_ptr>;

// A running sign-in (Codex or Claude) as the store drives it. It delivers exactly
// one result to the completion given to start(); finish() is how every ending,
// including the owner's cancel, reaches that completion (at most once).
class LoginFlow : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(LoginResult)>;

    using QObject::QObject;

    // May call the completion before returning (for example when no listener can be
    // made): the owner records the flow as running before calling start().
    virtual void start(Completion completion) = 0;
    virtual void finish(LoginResult result) = 0;
    // Cancels a code exchange under way, if the flow has one; the owner then calls
    // finish() with its own cancellation message.
    virtual void cancelExchange() {}

protected:
    // A sign-in that ends with a text of its own for the user.
    static LoginResult failure(const QString &text)
    {
        return std::make_exception_ptr(NuvoraError::message(text));
    }
};

} // namespace nuvora
