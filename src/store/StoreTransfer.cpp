#include "store/Store.h"

#include "core/CanonicalText.h"
#include "core/Json.h"
#include "core/TransferError.h"
#include "core/TransferFile.h"
#include "core/TransferMerger.h"
#include "services/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(TransferError::Kind kind) { throw TransferError(kind); }

} // namespace

bool Store::canTransfer() const
{
    return !m_ephemeral && !m_storageError && !m_loginProvider && m_refreshing.isEmpty() && !m_transferInProgress;
}

TransferPayload Store::transferPayload(const QSet<QUuid> &selected) const
{
    if (m_ephemeral || !m_transferInProgress || m_storageError)
        fail(TransferError::Kind::busy);

    QList<TransferEntry> entries;
    for (const Account &account : m_accounts) {
        if (!selected.contains(account.id))
            continue;
        // An account whose credential cannot be loaded travels without one.
        std::optional<Credential> credential;
        try {
            credential = m_vault.load(account.id);
        } catch (...) {
        }
        // A linked local login is read again, but only stands in for the stored
        // credential while it still names the same account.
        if (credential && credential->linkedCodex) {
            try {
                ConnectedAccount local = m_parts.provider.localCodex();
                if (canonicallyEqual(local.account.identity, account.identity))
                    credential = std::move(local.credential);
            } catch (...) {
            }
        }
        entries.append(TransferEntry::portable(account, credential));
    }
    if (entries.isEmpty())
        fail(TransferError::Kind::invalidAccounts);
    return TransferPayload::make(std::move(entries), m_parts.clock.now());
}

TransferMergePlan Store::mergeTransfer(const TransferPayload &payload)
{
    if (m_ephemeral || !m_transferInProgress || m_storageError || !m_refreshing.isEmpty() || m_loginProvider)
        fail(TransferError::Kind::busy);

    TransferMergePlan plan = TransferMerger::plan(m_accounts, payload, m_parts.clock.now(), m_parts.newId);
    if (plan.additions().isEmpty())
        return plan;

    // The file must still hold exactly the list in memory: anything else was written
    // by someone else (another running copy) and is never overwritten.
    const QDir directory(m_directory);
    const QString accountsPath = directory.filePath(u"accounts.json"_s);
    std::optional<QByteArray> onDisk;
    try {
        onDisk = TransferFile::read(accountsPath);
    } catch (...) {
        if (QFileInfo::exists(accountsPath) || !m_accounts.isEmpty())
            fail(TransferError::Kind::changed);
    }
    if (onDisk) {
        bool same = false;
        try {
            same = Account::readList(*onDisk) == m_accounts;
        } catch (...) {
        }
        if (!same)
            fail(TransferError::Kind::changed);
    }

    PrivateFolder::create(m_directory);
    // The backup exists before any credential is inserted.
    if (onDisk) {
        const QString backups = directory.filePath(u"Import Backups"_s);
        PrivateFolder::create(backups);
        const QString name = u"accounts-"_s + json::uuidText(m_parts.newId()) + u".json"_s;
        TransferFile::writePrivate(*onDisk, QDir(backups).filePath(name), std::nullopt, true);
    }

    TransferMerger::commit(
        plan, [this](const QUuid &id, const Credential &credential) { m_vault.insert(credential, id); },
        [this](const QUuid &id) { m_vault.remove(id); },
        [&](const QList<Account> &merged) {
            TransferFile::writePrivate(Account::writeList(merged), accountsPath, onDisk, !onDisk.has_value());
        });
    // The file already holds the merged list: nothing more is written.
    setAccounts(plan.merged());
    return plan;
}

} // namespace nuvora
