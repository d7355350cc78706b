#include "services/SecretServiceBackend.h"

#include "services/ModuleLocation.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QtGlobal>

#include <utility>

namespace nuvora {

namespace {

using MakeKeyring = SecretBackend *(*)();

} // namespace

QString SecretServiceBackend::defaultModulePath()
{
    const QString executableFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return ModuleLocation::find(executableFolder, NUVORA_KEYRING_MODULE_FILE_NAME, NUVORA_KEYRING_MODULE_INSTALL_DIR,
                                NUVORA_KEYRING_MODULE_PATH);
}

SecretServiceBackend::SecretServiceBackend() = default;

SecretServiceBackend::SecretServiceBackend(QString modulePath) : m_modulePath(std::move(modulePath)) {}

SecretServiceBackend::~SecretServiceBackend() = default;

SecretBackend *SecretServiceBackend::keyring()
{
    // Loaded once, whichever request comes first and from whatever thread.
    std::call_once(m_loading, [this] {
        QLibrary module(m_modulePath.isEmpty() ? defaultModulePath() : m_modulePath);
        // The module stays for the life of the process; its backend may outlive this one.
        module.setLoadHints(QLibrary::PreventUnloadHint);
        const auto make = reinterpret_cast<MakeKeyring>(module.resolve("nuvoraMakeKeyring"));
        if (make)
            m_keyring.reset(make());
        else
            qWarning("Nuvora: the keyring module cannot be loaded: %s", qPrintable(module.errorString()));
    });
    return m_keyring.get();
}

SecretBackend::ReadResult SecretServiceBackend::read(const QString &account)
{
    SecretBackend *backend = keyring();
    return backend ? backend->read(account) : ReadResult{Outcome::failure, {}};
}

SecretBackend::Outcome SecretServiceBackend::update(const QString &account, const QByteArray &data)
{
    SecretBackend *backend = keyring();
    return backend ? backend->update(account, data) : Outcome::failure;
}

SecretBackend::Outcome SecretServiceBackend::add(const QString &account, const QByteArray &data)
{
    SecretBackend *backend = keyring();
    return backend ? backend->add(account, data) : Outcome::failure;
}

SecretBackend::Outcome SecretServiceBackend::remove(const QString &account)
{
    SecretBackend *backend = keyring();
    return backend ? backend->remove(account) : Outcome::failure;
}

} // namespace nuvora
