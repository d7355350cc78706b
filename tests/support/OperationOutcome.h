#pragma once

#include "core/Credential.h"
#include "core/NuvoraError.h"
#include "core/TransferError.h"
#include "support/AsyncResult.h"

#include <QString>

namespace nuvora::test {

// Runs `operation` to its end: "done", or the user text of why it failed.
inline QString operationOutcome(QCoro::Task<void> operation)
{
    using namespace Qt::StringLiterals;
    const AsyncResult<bool> result = runTask(std::move(operation));
    if (result.value)
        return u"done"_s;
    if (const auto error = result.errorAs<NuvoraError>())
        return error->errorDescription();
    if (const auto error = result.errorAs<TransferError>())
        return error->errorDescription();
    return u"something else"_s;
}

// Runs a credential's loading to its end: its access token, or the user text of why
// none could be loaded.
inline QString loadOutcome(QCoro::Task<Credential> loading)
{
    using namespace Qt::StringLiterals;
    const AsyncResult<Credential> result = runTask(std::move(loading));
    if (result.value)
        return result.value->accessToken;
    if (const auto error = result.errorAs<NuvoraError>())
        return error->errorDescription();
    return u"something else"_s;
}

} // namespace nuvora::test
