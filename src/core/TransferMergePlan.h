#pragma once

#include "core/TransferPayload.h"
#include "core/UuidGenerator.h"

#include <QList>

namespace nuvora {

class TransferMergePlan;

namespace TransferMerger {
TransferMergePlan plan(const QList<Account> &existing, const TransferPayload &incoming, Timestamp now,
                       const UuidGenerator &newId);
}

// What merging a payload will do: which entries are added (already rewritten for
// this computer) and how many are left out as duplicates. Only the planner makes one.
class TransferMergePlan {
public:
    // The local accounts the plan was made against, as they were passed.
    const QList<Account> &existing() const { return m_existing; }
    // The entries to add, in payload order.
    const QList<TransferEntry> &additions() const { return m_additions; }
    qint64 skipped() const { return m_skipped; }

    // `existing` followed by the account of every addition: the list a commit writes.
    QList<Account> merged() const;
    // Additions that will need a new sign-in: no credential, or marked expired.
    qint64 needsLogin() const;

private:
    TransferMergePlan(QList<Account> existing, QList<TransferEntry> additions, qint64 skipped)
        : m_existing(std::move(existing)), m_additions(std::move(additions)), m_skipped(skipped)
    {
    }
    friend TransferMergePlan TransferMerger::plan(const QList<Account> &, const TransferPayload &, Timestamp,
                                                  const UuidGenerator &);

    QList<Account> m_existing;
    QList<TransferEntry> m_additions;
    qint64 m_skipped = 0;
};

} // namespace nuvora
