#pragma once

#include "core/TransferMergePlan.h"

#include <exception>

// Plans the merge of an opened transfer payload into the local account list, and
// carries it out through operations the caller supplies, undoing stored credentials
// when any step fails. Stateless; the operations run on the caller's thread.
namespace nuvora::TransferMerger {

// Throws TransferError::invalidAccounts when the payload breaks a rule, and nothing
// else. `newId` draws the fresh identifiers of the additions.
TransferMergePlan plan(const QList<Account> &existing, const TransferPayload &incoming, Timestamp now,
                       const UuidGenerator &newId = randomUuid);

// Stores each addition's credential, then writes the merged list. When an insert or
// the write fails, every credential stored here is removed again, last first, and
// that failure is rethrown unchanged; failures of the removals are dropped.
// The keyring answers asynchronously, so `insert` (id, credential) and
// `removeInserted` (id) return something to co_await, while `persist` (the merged
// list) runs at once; `Task` is the caller's coroutine type (QCoro::Task<void> in the
// application). The operations are kept until the commit ends.
template<typename Task, typename Insert, typename RemoveInserted, typename Persist>
Task commit(TransferMergePlan plan, Insert insert, RemoveInserted removeInserted, Persist persist)
{
    if (plan.additions().isEmpty())
        co_return;
    QList<QUuid> inserted;
    std::exception_ptr failure;
    try {
        for (const TransferEntry &addition : plan.additions()) {
            if (!addition.credential)
                continue;
            co_await insert(addition.account.id, *addition.credential);
            inserted.append(addition.account.id);
        }
        persist(plan.merged());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    for (auto it = inserted.crbegin(); it != inserted.crend(); ++it) {
        try {
            co_await removeInserted(*it);
        } catch (...) {
            // A credential that stays behind belongs to no account; go on.
        }
    }
    std::rethrow_exception(failure);
}

} // namespace nuvora::TransferMerger
