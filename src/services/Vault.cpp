#include "services/Vault.h"

#include "core/Json.h"
#include "core/NuvoraError.h"
#include "core/TransferError.h"

namespace nuvora {

namespace {

using Outcome = SecretBackend::Outcome;

QString accountKey(const QUuid &id) { return json::uuidText(id); }

} // namespace

Credential Vault::load(const QUuid &id) const
{
    const SecretBackend::ReadResult result = m_backend->read(accountKey(id));
    switch (result.outcome) {
    case Outcome::success:
        if (result.data.isEmpty())
            throw NuvoraError::loginRequired();
        return Credential::read(result.data);
    case Outcome::notFound:
        throw NuvoraError::loginRequired();
    case Outcome::failure:
        // Only a missing item means the account must sign in again: a keyring that
        // is locked or not yet running at login is retried with the normal back-off.
        throw NuvoraError::message(QStringLiteral("无法访问系统密钥环，稍后自动重试。"));
    }
    Q_UNREACHABLE();
    return {};
}

void Vault::save(const Credential &credential, const QUuid &id) const
{
    const QByteArray data = credential.write();
    const QString account = accountKey(id);
    switch (m_backend->update(account, data)) {
    case Outcome::success:
        return;
    case Outcome::notFound:
        if (m_backend->add(account, data) != Outcome::success)
            throw NuvoraError::message(QStringLiteral("无法安全保存登录状态，请检查系统密钥环。"));
        return;
    case Outcome::failure:
        throw NuvoraError::message(QStringLiteral("无法更新系统密钥环中的登录状态。"));
    }
}

void Vault::insert(const Credential &credential, const QUuid &id) const
{
    const QByteArray data = credential.write();
    if (m_backend->add(accountKey(id), data) != Outcome::success)
        throw TransferError(TransferError::Kind::saveFailed);
}

void Vault::remove(const QUuid &id) const
{
    if (m_backend->remove(accountKey(id)) == Outcome::failure)
        throw NuvoraError::message(QStringLiteral("系统密钥环移除失败，请重试。"));
}

} // namespace nuvora
