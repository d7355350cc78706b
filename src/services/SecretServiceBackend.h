#pragma once

#include "services/SecretBackend.h"

namespace nuvora {

// The desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC...) through
// libsecret's synchronous calls, which run their own GLib context and so never
// re-enter the Qt event loop. Items live in the default collection with the
// attributes service = the application id + ".credentials" and account.
class SecretServiceBackend final : public SecretBackend {
public:
    // The value of every item's "service" attribute.
    static QString service();

    ReadResult read(const QString &account) override;
    Outcome update(const QString &account, const QByteArray &data) override;
    Outcome add(const QString &account, const QByteArray &data) override;
    Outcome remove(const QString &account) override;
};

} // namespace nuvora
