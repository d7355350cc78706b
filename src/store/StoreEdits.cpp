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
    if (m_transferInProgress || m_ephemeral || m_refreshing.contains(id))
        co_return;
    // The credential goes first, so that a failure keeps the account with its
    // credential and no removed account leaves a credential behind.
    QCoro::Task<void> removing = m_vault.remove(id);
    if (!co_await awaitVault(std::move(removing)))
        co_return;
    // The list as it is once the keyring has answered.
    QList<Account> accounts = m_accounts;
    accounts.removeIf([&](const Account &account) { return account.id == id; });
    setAccounts(std::move(accounts));
    persist();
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
