/*
 * Computes the list to save and the sign-in count afresh from the plan's stored lists on each
 * call. Neither method changes the plan, and existing accounts keep their order.
 */
#include "core/TransferMergePlan.h"

#include <algorithm>

namespace nuvora {

QList<Account> TransferMergePlan::merged() const
{
    QList<Account> accounts = m_existing;
    accounts.reserve(m_existing.size() + m_additions.size());
    for (const TransferEntry &entry : m_additions)
        accounts.append(entry.account);
    return accounts;
}

qint64 TransferMergePlan::needsLogin() const
{
    return std::count_if(m_additions.cbegin(), m_additions.cend(), [](const TransferEntry &entry) {
        return !entry.credential || entry.account.authExpired;
    });
}

} // namespace nuvora
