#include "store/Store.h"

#include "core/TextMeasure.h"

#include <QPointer>

namespace nuvora {

using namespace Qt::StringLiterals;

void Store::rename(const QUuid &id, const QString &name)
{
    const qsizetype index = m_transferInProgress ? -1 : indexOf(id);
    if (index < 0)
        return;
    QList<Account> accounts = m_accounts;
    accounts[index].nickname = TextMeasure::graphemePrefix(name, 60);
    setAccounts(std::move(accounts));
    persist();
}

void Store::move(const QUuid &id, qint64 offset)
{
    const qsizetype index = m_transferInProgress ? -1 : indexOf(id);
    if (index < 0)
        return;
    // Compared without forming index + offset, which could overflow.
    const qint64 size = m_accounts.size();
    if (offset < -index || offset >= size - index)
        return;
    QList<Account> accounts = m_accounts;
    accounts.swapItemsAt(index, index + offset);
    setAccounts(std::move(accounts));
    persist();
}

QCoro::Task<void> Store::remove(QUuid id)
{
    if (m_transferInProgress || m_ephemeral)
        co_return;
    const QPointer<Store> self(this);
    // After a refresh's keyring write of the account that runs (its renewal), so that
    // it cannot bring the item back; no refresh of the account starts meanwhile, and
    // the one in flight records nothing.
    CredentialTurns::Turn turn = co_await m_turns.take(id, CredentialTurns::Writer::replacement);
    if (!self)
        co_return;
    // The credential goes first, so that a failure keeps the account with its
    // credential and no removed account leaves a credential behind.
    QCoro::Task<void> removing = m_vault.remove(id);
    if (!co_await awaitVault(std::move(removing)))
        co_return;
    credentialReplaced(id);
    // The list as it is once the keyring has answered.
    const QList<Account> before = m_accounts;
    QList<Account> accounts = before;
    accounts.removeIf([&](const Account &account) { return account.id == id; });
    setAccounts(std::move(accounts));
    // The file still lists the account: so does the list, with the notice of the
    // failed save, rather than showing a removal the next start would undo.
    if (!persist())
        setAccounts(before);
}

QCoro::Task<bool> Store::awaitVault(QCoro::Task<void> operation)
{
    const QPointer<Store> self(this);
    try {
        co_await std::move(operation);
    } catch (...) {
        if (self)
            setMessage(safeError(std::current_exception()));
        co_return false;
    }
    co_return !self.isNull();
}

void Store::setLaunchAtLogin(bool enabled)
{
    try {
        if (enabled)
            m_parts.loginItem.registerItem();
        else
            m_parts.loginItem.unregisterItem();
    } catch (...) {
        setMessage(u"开机启动设置未完成，请在桌面环境的“自动启动”中检查。"_s);
        return;
    }
    assignLaunchAtLogin(m_parts.loginItem.status() == LoginItem::Status::enabled);
    if (m_parts.loginItem.status() == LoginItem::Status::requiresApproval)
        setMessage(u"请在桌面环境的“自动启动”中允许 Nuvora 启动。"_s);
}

} // namespace nuvora
