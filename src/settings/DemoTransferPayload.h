#pragma once

#include "core/Account.h"
#include "core/TransferPayload.h"
#include "core/UuidGenerator.h"

#include <QList>

// The payload the demo store's merge sheet and the developer render's transfer sheets
// show in place of an opened file: one account the store already has and one that a
// merge would add. It is valid under the transfer rules and carries no real secret.
namespace nuvora::DemoTransferPayload {

// The identities of the two made-up accounts.
inline constexpr char existingIdentity[] = "qa-existing";
inline constexpr char newIdentity[] = "qa-new";

// Built from the store's `accounts`: the first of them unchanged, or, without any, a
// made-up Codex account; then a new Codex account with a placeholder session. Merged
// into `accounts` it plans one addition, or two when there are none.
TransferPayload make(const QList<Account> &accounts, Timestamp now, const UuidGenerator &newId = randomUuid);

} // namespace nuvora::DemoTransferPayload
