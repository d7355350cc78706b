#pragma once

#include "support/tray/TrayDesktop.h"

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace nuvora::test {

// KDE's wallet daemon, kwalletd5, serving the Secret Service on a desktop of its own
// (a private X server and a private session bus that starts no service on demand), as
// a KDE user has it with the wallet's Secret Service API switched on: one wallet,
// "Default keyring", which is the default collection and stays open once opened. The
// wallet was made by kwalletd5's own three dialogs (a classic blowfish file, an empty
// password, the low strength accepted) and is kept as test data beside this file; with
// its empty password it opens without a dialog.
class KWalletService {
public:
    KWalletService() = default;
    ~KWalletService() = default;
    KWalletService(const KWalletService &) = delete;
    KWalletService &operator=(const KWalletService &) = delete;

    // The programs this needs that are not installed.
    static QStringList missingPrograms();

    // Copies the wallet into place, starts kwalletd5 and waits until it serves the
    // wallet as the default collection; false, with the failure recorded, when any of
    // it does not happen within `timeout`.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Closes the wallet, as its user does in the wallet manager, and opens it, as any
    // program may ask for; each waits until the collection reports it.
    bool close();
    bool open();
    // Whether the wallet's collection reports itself locked; none when it cannot be read.
    std::optional<bool> isLocked() const;
    QString collection() const;

    QString display() const { return m_desktop.display(); }
    QString busAddress() const { return m_desktop.busAddress(); }
    QDBusConnection bus() const { return m_desktop.bus(); }
    // The environment of a program that uses this Secret Service (secret-tool).
    QProcessEnvironment environment() const { return m_desktop.environment(); }

private:
    TrayDesktop m_desktop;
    QTemporaryDir m_folder;
    QProcess *m_program = nullptr;
};

} // namespace nuvora::test
