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
// session bus), as a user runs it with its Secret Service integration switched on:
// databases of the test's own, made with keepassxc-cli with a password of this run,
// each one's root group exposed on the bus as a collection named after it. The first,
// "nuvora", is opened at start; the default collection is the database unlocked last.
// Every setting of the program stays as it ships: it asks its user before each new
// client (a bus connection) reads or writes an entry, in an access request that lists
// the entries asked for, and a search with the database locked brings up its unlock
// dialog before it answers.
class KeePassXcService {
public:
    KeePassXcService() = default;
    ~KeePassXcService();
    KeePassXcService(const KeePassXcService &) = delete;
    KeePassXcService &operator=(const KeePassXcService &) = delete;

    // The programs this needs that are not installed.
    static QStringList missingPrograms();

    // Makes the database, starts the program with it open and waits until its
    // collection is served unlocked; false, with the failure recorded, when any of it
    // does not happen within `timeout`.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Locks every database as the program's "Lock databases" does and waits until the
    // default collection reports it; false, with the failure recorded, when it does not.
    bool lock();
    // Whether the default collection reports itself locked; none when it cannot be read.
    std::optional<bool> isLocked() const;
    std::optional<bool> isLocked(const QString &collection) const;

    // Opens the database `name` (making it first where it does not exist yet) or
    // unlocks it, as the user does with its password, and waits until its collection
    // is served unlocked; its collection's path, or none with the failure recorded.
    std::optional<QString> openDatabase(const QString &name);
    // The real path of the default collection; empty when there is none.
    QString defaultCollection() const;

    // When the database `name` was last written to its file (milliseconds since 1970).
    qint64 savedAt(const QString &name) const;
    // Waits until the database `name` has been written again since `savedAt` gave
    // `before`; false, with the failure recorded, when it is not within a few seconds.
    // The program writes a change a moment after it was made, and one made while it
    // writes is taken for written with it: locked then, the database loses it. A user
    // changes a database less often than that; a test that changes it in a row waits.
    bool waitForSave(const QString &name, qint64 before) const;

    // The password of every database, as its user types it into the unlock dialog.
    QString password() const { return QString::fromLatin1(m_password); }

    // Stores `secret` for the account as another program does (secret-tool on its own
    // connection): KeePassXC lets no other client have it before its user allows it.
    bool storeAsAnotherProgram(const QString &account, const QByteArray &secret) const;
    // A connection of its own to the bus, as a program that starts anew makes it;
    // disconnected when the service goes.
    QDBusConnection newConnection();

    QString display() const { return m_desktop.display(); }
    QDBusConnection bus() const { return m_desktop.bus(); }
    // The environment of a program that uses this Secret Service (secret-tool).
    QProcessEnvironment environment() const { return m_desktop.environment(); }

private:
    static QString collectionPath(const QString &name);
    QString databaseFile(const QString &name) const;
    bool makeDatabase(const QString &name);
    bool waitForCollection(bool locked, std::chrono::milliseconds timeout) const;

    TrayDesktop m_desktop;
    QStringList m_connections;
    QTemporaryDir m_folder;
    QProcess *m_program = nullptr;
    // This run's password of every database, given to the program as a user types it.
    QByteArray m_password;
};

} // namespace nuvora::test
