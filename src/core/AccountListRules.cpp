/*
 * Merges a verified account into a copy of the account list, either as the re-login of a chosen
 * entry or as an addition that replaces its duplicate. Both match on provider and canonical
 * identity, and both keep the stored id, under which the credential is filed.
 */
#include "core/AccountListRules.h"

#include "core/CanonicalText.h"
#include "core/NuvoraError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace nuvora::UsageParser {

QList<Account> reauthorized(const QList<Account> &accounts, const QUuid &target, const Account &verified)
{
    const auto refused = [] {
        return NuvoraError::message(u"登录账号与所选账号不符，或该账号状态已改变。原账号未更改，请重新选择。"_s);
    };
    const auto found = std::find_if(accounts.cbegin(), accounts.cend(), [&](const Account &a) { return a.id == target; });
    if (found == accounts.cend())
        throw refused();
    // An account whose login has not expired is refused as well, even when provider and identity
    // match.
    if (!found->authExpired || found->provider != verified.provider || !canonicallyEqual(found->identity, verified.identity))
        throw refused();

    QList<Account> result = accounts;
    // The position found in the caller's list is valid in the copy, which has the same order. Id,
    // nickname and snapshot stay as they were.
    Account &account = result[found - accounts.cbegin()];
    account.source = verified.source;
    account.email = verified.email;
    account.error = std::nullopt;
    account.authExpired = false;
    account.failureCount = 0;
    account.nextAttemptAt = std::nullopt;
    return result;
}

QList<Account> deduplicated(const QList<Account> &accounts, const Account &adding)
{
    QList<Account> result = accounts;
    const auto same = std::find_if(result.begin(), result.end(), [&](const Account &a) {
        return a.provider == adding.provider && canonicallyEqual(a.identity, adding.identity);
    });
    if (same == result.end()) {
        result.append(adding);
        return result;
    }
    // Everything but id and nickname comes from the new account, including its snapshot and
    // failure state.
    Account replacement = adding;
    replacement.id = same->id;
    replacement.nickname = same->nickname;
    *same = std::move(replacement);
    return result;
}

} // namespace nuvora::UsageParser
