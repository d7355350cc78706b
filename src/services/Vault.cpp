#include "services/Vault.h"

#include "core/Json.h"
#include "core/NuvoraError.h"
#include "core/TransferError.h"

namespace nuvora {

namespace {

using Outcome = SecretBackend::Outcome;

QString accountKey(const QUuid &id) { return json::uuidText(id); }

} // namespace

QCoro::Task<Credential> Vault::load(QUuid id) const
{
    SecretBackend *backend = m_backend;
    const SecretBackend::ReadResult result = co_await backend->read(accountKey(id));
    switch (result.outcome) {
    case Outcome::success:
        if (result.data.isEmpty())
            throw NuvoraError::loginRequired();
        // Read in place: the plaintext stays in the buffer that wipes it.
        co_return Credential::read(QByteArray::fromRawData(reinterpret_cast<const char *>(result.data.data()),
                                                           result.data.size()));
    case Outcome::notFound:
        throw NuvoraError::loginRequired();
    case Outcome::failure:
        break;
    }
    // Only a missing item means the account must sign in again: a keyring that is
    // locked, not yet running at login or whose unlock was declined is retried with
    // the normal back-off.
    throw NuvoraError::message(QStringLiteral("无法访问系统密钥环，稍后自动重试。"));
}

QCoro::Task<void> Vault::save(Credential credential, QUuid id) const
{
    SecretBackend *backend = m_backend;
    const QByteArray data = credential.write();
    const QString account = accountKey(id);
    const Outcome updated = co_await backend->update(account, data);
    if (updated == Outcome::failure)
        throw NuvoraError::message(QStringLiteral("无法更新系统密钥环中的登录状态。"));
    if (updated == Outcome::notFound && co_await backend->add(account, data) != Outcome::success)
        throw NuvoraError::message(QStringLiteral("无法安全保存登录状态，请检查系统密钥环。"));
}

QCoro::Task<void> Vault::saveNew(Credential credential, QUuid id) const
{
    SecretBackend *backend = m_backend;
    const QByteArray data = credential.write();
    if (co_await backend->add(accountKey(id), data) != Outcome::success)
        throw NuvoraError::message(QStringLiteral("无法安全保存登录状态，请检查系统密钥环。"));
}

QCoro::Task<void> Vault::insert(Credential credential, QUuid id) const
{
    SecretBackend *backend = m_backend;
    const QByteArray data = credential.write();
    if (co_await backend->add(accountKey(id), data) != Outcome::success)
        throw TransferError(TransferError::Kind::saveFailed);
}

QCoro::Task<void> Vault::remove(QUuid id) const
{
    SecretBackend *backend = m_backend;
    if (co_await backend->remove(accountKey(id)) == Outcome::failure)
        throw NuvoraError::message(QStringLiteral("系统密钥环移除失败，请重试。"));
}

} // namespace nuvora
