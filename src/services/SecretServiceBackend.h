#pragma once

#include "nuvora/BuildConfig.h"
#include "services/SecretBackend.h"

#include <QString>

#include <memory>
#include <mutex>

namespace nuvora {

// The vault's backend on the desktop's Secret Service. The keyring stack (libsecret,
// GIO, libgcrypt) sits in a module of its own that is loaded on the first request,
// so a start that reads no credential never maps it. Without the module every
// request fails as an unreachable keyring would.
class SecretServiceBackend final : public SecretBackend {
public:
    // The module where the installation or the build put it.
    SecretServiceBackend();
    // The module at `modulePath` (tests).
    explicit SecretServiceBackend(QString modulePath);
    ~SecretServiceBackend() override;

    // Where the installation or the build put the module.
    static QString defaultModulePath();

    // The value of every item's "service" attribute.
    static QString service()
    {
        return QString::fromLatin1(build::appId.data(), qsizetype(build::appId.size())) + QStringLiteral(".credentials");
    }

    ReadResult read(const QString &account) override;
    Outcome update(const QString &account, const QByteArray &data) override;
    Outcome add(const QString &account, const QByteArray &data) override;
    Outcome remove(const QString &account) override;

private:
    SecretBackend *keyring();

    QString m_modulePath;
    std::once_flag m_loading;
    std::unique_ptr<SecretBackend> m_keyring;
};

} // namespace nuvora
