#pragma once

#include "services/SecretBackend.h"

namespace nuvora {

// The desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC...) through
// libsecret's synchronous calls, which run their own GLib context and so never
// re-enter the Qt event loop. Items live in the default collection with the
// attributes service = SecretServiceBackend::service() and account. It lives in the
// keyring module, which SecretServiceBackend loads on first use.
class LibsecretBackend final : public SecretBackend {
public:
    ReadResult read(const QString &account) override;
    Outcome update(const QString &account, const QByteArray &data) override;
    Outcome add(const QString &account, const QByteArray &data) override;
    Outcome remove(const QString &account) override;
};

} // namespace nuvora
