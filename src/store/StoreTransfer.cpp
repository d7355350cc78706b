#include "store/Store.h"

#include "core/CanonicalText.h"
#include "core/Json.h"
#include "core/TransferError.h"
#include "core/TransferFile.h"
#include "core/TransferMerger.h"
#include "services/PrivateFolder.h"
#include "store/TransferSession.h"

#include <QDir>
#include <QPointer>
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

std::unique_ptr<TransferSession> Store::beginTransfer()
{
    if (!m_demo) {
        if (!canTransfer())
            return nullptr;
        setTransferInProgress(true);
    }
    auto session = std::make_unique<TransferSession>(*this);
    session->m_begun = true;
    m_transfer = session.get();
    return session;
}

QCoro::Task<TransferPayload> Store::transferPayload(QSet<QUuid> selected) const
{
    if (m_ephemeral || !m_transferInProgress || m_storageError)
        fail(TransferError::Kind::busy);

    QList<Account> chosen;
    for (const Account &account : m_accounts) {
        if (selected.contains(account.id))
            chosen.append(account);
    }
    if (chosen.isEmpty())
        fail(TransferError::Kind::invalidAccounts);

    // The accounts are taken as they are now (the transfer flag keeps the list still);
    // what the keyring is waited for needs nothing more of the store.
    const Vault vault = m_vault;
    ProviderService &provider = m_parts.provider;
    const Clock &clock = m_parts.clock;
    // A renewed credential the keyring could not store yet is the account's newest:
    // the stored one's refresh token is used up.
    const QHash<QUuid, Credential> unsaved = m_unsaved;
    QList<TransferEntry> entries;
    for (const Account &account : std::as_const(chosen)) {
        // An account whose credential cannot be loaded travels without one.
        std::optional<Credential> credential;
        if (const auto kept = unsaved.constFind(account.id); kept != unsaved.cend()) {
            credential = *kept;
        } else {
            try {
                credential = co_await vault.load(account.id);
            } catch (...) {
            }
        }
        // A linked local login is read again, but only stands in for the stored
        // credential while it still names the same account.
        if (credential && credential->linkedCodex) {
            try {
                ConnectedAccount local = provider.localCodex();
                if (canonicallyEqual(local.account.identity, account.identity))
                    credential = std::move(local.credential);
            } catch (...) {
            }
        }
        entries.append(TransferEntry::portable(account, credential));
    }
    co_return TransferPayload::make(std::move(entries), clock.now());
}

QCoro::Task<TransferMergePlan> Store::mergeTransfer(TransferPayload payload)
{
    if (m_ephemeral || !m_transferInProgress || m_storageError || !m_refreshing.isEmpty() || m_loginProvider)
        fail(TransferError::Kind::busy);

    TransferMergePlan plan = TransferMerger::plan(m_accounts, payload, m_parts.clock.now(), m_parts.newId);
    if (plan.additions().isEmpty())
        co_return plan;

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

    const QPointer<Store> self(this);
    const Vault vault = m_vault;
    const auto insert = [vault](QUuid id, Credential credential) { return vault.insert(std::move(credential), id); };
    const auto removeInserted = [vault](QUuid id) { return vault.remove(id); };
    const auto persistMerged = [&](const QList<Account> &merged) {
        // Written only if the file still holds what was compared above.
        TransferFile::writePrivate(Account::writeList(merged), accountsPath, onDisk, !onDisk.has_value());
    };
    co_await TransferMerger::commit<QCoro::Task<void>>(plan, insert, removeInserted, persistMerged);
    // The file already holds the merged list: nothing more is written.
    if (self)
        setAccounts(plan.merged());
    co_return plan;
}

} // namespace nuvora
