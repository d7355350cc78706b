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

// KeePassXC serving the Secret Service on a desktop of its own (a private X server and
// session bus), as a user runs it with its Secret Service integration switched on: one
// database of the test's own, made with keepassxc-cli and opened with a password of
// this run on standard input, its root group exposed on the bus as the default
// collection. No confirmation is asked before items are read or deleted, and the
// program's default stays: a search with the database locked brings up its unlock
// dialog before it answers.
class KeePassXcService {
public:
    KeePassXcService() = default;
    ~KeePassXcService() = default;
    KeePassXcService(const KeePassXcService &) = delete;
    KeePassXcService &operator=(const KeePassXcService &) = delete;

    // The programs this needs that are not installed.
    static QStringList missingPrograms();

    // Makes the database, starts the program with it open and waits until its
    // collection is served unlocked; false, with the failure recorded, when any of it
    // does not happen within `timeout`.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Locks the database as the program's "Lock databases" does and waits until the
    // collection reports it; false, with the failure recorded, when it does not.
    bool lock();
    // Whether the collection reports itself locked; none when it cannot be read.
    std::optional<bool> isLocked() const;

    QString display() const { return m_desktop.display(); }
    QDBusConnection bus() const { return m_desktop.bus(); }
    // The environment of a program that uses this Secret Service (secret-tool).
    QProcessEnvironment environment() const { return m_desktop.environment(); }

private:
    bool makeDatabase(const QByteArray &password);
    bool waitForCollection(bool locked, std::chrono::milliseconds timeout) const;
    QString programLog() const;

    TrayDesktop m_desktop;
    QTemporaryDir m_folder;
    QProcess *m_program = nullptr;
};

} // namespace nuvora::test
