#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace nuvora::test {

// A D-Bus daemon of the test's own, with no services to activate: what it offers
// is what the test registers on it. Gone with the object.
class PrivateBus {
public:
    // The configuration of such a bus: it listens only in `folder`, lets only this
    // user in and starts no services on demand; the policy is the session bus's own.
    static QByteArray configuration(const QString &folder);

    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    // Where programs reach it (DBUS_SESSION_BUS_ADDRESS).
    QString address() const { return m_address; }
    // A new connection to the bus, under a name of its own.
    QDBusConnection connect();

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace nuvora::test
