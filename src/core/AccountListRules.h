#pragma once

#include "core/Account.h"

#include <QList>
#include <QUuid>

// How a freshly signed-in account folds into the account list. Both return a changed
// copy and leave the caller's list alone.
namespace nuvora::UsageParser {

// The re-login of `target`: it must still need a new login and be the same provider
// and identity as `verified`; NuvoraError::message otherwise.
QList<Account> reauthorized(const QList<Account> &accounts, const QUuid &target, const Account &verified);
// `adding` replaces the first account of its provider and identity (keeping that
// account's id and nickname), else joins the end.
QList<Account> deduplicated(const QList<Account> &accounts, const Account &adding);

} // namespace nuvora::UsageParser
