#pragma once

#include "core/NuvoraError.h"
#include "login/LoginFlow.h"

#include <QString>

namespace nuvora::test {

// How a sign-in ended, as a text to compare and print: the user text of its
// NuvoraError, "<signed in>" for an account, "<not a NuvoraError>" for anything else.
inline QString loginOutcome(const LoginResult &result)
{
    const auto *failure = std::get_if<std::exception_ptr>(&result);
    if (!failure)
        return QStringLiteral("<signed in>");
    try {
        std::rethrow_exception(*failure);
    } catch (const NuvoraError &error) {
        return error.errorDescription();
    } catch (...) {
        return QStringLiteral("<not a NuvoraError>");
    }
}

} // namespace nuvora::test
