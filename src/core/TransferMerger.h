#pragma once

#include "core/TransferMergePlan.h"

#include <functional>

// Plans the merge of an opened transfer payload into the local account list, and
// carries it out through operations the caller supplies, undoing stored credentials
// when any step fails. Stateless; the operations run on the caller's thread.
namespace nuvora::TransferMerger {

// Throws TransferError::invalidAccounts when the payload breaks a rule, and nothing
// else. `newId` draws the fresh identifiers of the additions.
TransferMergePlan plan(const QList<Account> &existing, const TransferPayload &incoming, Timestamp now,
                       const UuidGenerator &newId = randomUuid);

using Insert = std::function<void(const QUuid &id, const Credential &credential)>;
using RemoveInserted = std::function<void(const QUuid &id)>;
using Persist = std::function<void(const QList<Account> &accounts)>;

// Stores each addition's credential, then writes the merged list. When an insert or
// the write fails, every credential stored here is removed again, last first, and
// that failure is rethrown unchanged; failures of the removals are dropped.
void commit(const TransferMergePlan &plan, const Insert &insert, const RemoveInserted &removeInserted,
            const Persist &persist);

} // namespace nuvora::TransferMerger
