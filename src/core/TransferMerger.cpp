/*
 * Builds a merge plan without storing anything: it validates the payload, collects the identities
 * and ids already in use, then walks the entries once. An entry is either counted as skipped or
 * copied, given a fresh id and reset for this computer.
 */
#include "core/TransferMerger.h"

#include "core/AccountArchive.h"
#include "core/CanonicalText.h"

#include <QSet>

namespace nuvora::TransferMerger {

using namespace Qt::StringLiterals;

namespace {

// What makes two accounts the same remote account.
struct Key {
    Provider provider;
    QString identity;

    bool operator==(const Key &other) const
    {
        return provider == other.provider && canonicallyEqual(identity, other.identity);
    }
};

size_t qHash(const Key &key, size_t seed = 0)
{
    // Must agree with operator==: identities that are canonically equal need the same hash, or
    // QSet would miss a duplicate.
    return canonicalHash(key.identity, nuvora::qHash(key.provider, seed));
}

Key keyOf(const Account &account) { return {account.provider, account.identity}; }

QString sourceFor(Provider provider)
{
    return provider == Provider::codex ? u"迁移导入 · 只读会话"_s : u"迁移导入"_s;
}

} // namespace

TransferMergePlan plan(const QList<Account> &existing, const TransferPayload &incoming, Timestamp now,
                       const UuidGenerator &newId)
{
    // Runs before any work, so a payload that is refused yields no plan at all.
    AccountArchive::validate(incoming);

    QSet<Key> takenKeys;
    QSet<QUuid> takenIds;
    takenKeys.reserve(existing.size() + incoming.entries.size());
    takenIds.reserve(existing.size() + incoming.entries.size());
    for (const Account &account : existing) {
        takenKeys.insert(keyOf(account));
        takenIds.insert(account.id);
    }

    QList<TransferEntry> additions;
    qint64 skipped = 0;
    for (const TransferEntry &entry : incoming.entries) {
        const Key key = keyOf(entry.account);
        if (takenKeys.contains(key)) {
            ++skipped;
            continue;
        }
        // Recording the key here also catches repeats inside the payload: of two entries with the
        // same key, the first is added and the second skipped.
        takenKeys.insert(key);

        TransferEntry addition = entry;
        Account &account = addition.account;
        // The identifier from the other computer is never kept.
        QUuid id = newId();
        // Redraws until the id is unused by both existing accounts and earlier additions, so a
        // generator that keeps repeating a taken id would never let this end.
        while (takenIds.contains(id))
            id = newId();
        takenIds.insert(id);
        account.id = id;
        account.failureCount = 0;
        account.nextAttemptAt.reset();
        account.source = sourceFor(account.provider);
        // A credential without an expiry counts as usable; one expiring exactly at `now` does not.
        const bool usable = addition.credential
            && (!addition.credential->expiresAt || *addition.credential->expiresAt > now);
        account.authExpired = !usable;
        account.error = usable ? u"从迁移文件导入，等待联网验证；显示的是导出时数据。"_s
                               : u"迁移的会话不可用，请重新登录；账号资料已保留。"_s;
        additions.append(std::move(addition));
    }
    return TransferMergePlan(existing, std::move(additions), skipped);
}

} // namespace nuvora::TransferMerger
