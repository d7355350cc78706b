#pragma once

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

} // namespace nuvora::test
