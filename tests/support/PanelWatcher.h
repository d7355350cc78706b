#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QStringList>

namespace nuvora::test {

// A StatusNotifierWatcher as a panel with a host of its own runs it (Xfce's, LXQt's):
// it reports a host from the start and never announces one. Items that register are
// listed as "<bus name><object path>". Export it with serve() on a connection of the
// thread it lives in; it may live in a thread of its own, to answer while the test's
// thread waits on the bus.
class PanelWatcher final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    // Serves the object on `bus`, then takes the watcher's name (`objectFirst`), or
    // takes the name first, as panels do, and serves the object only on serveObject().
    bool serve(QDBusConnection bus, bool objectFirst = true);
    bool serveObject();
    // Gives the name up and stops serving, as a panel that ends.
    void stop();

    QStringList registeredItems() const;
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString &item);
    Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString &item);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();

private:
    QDBusConnection m_bus{QString()};
    mutable QMutex m_lock;
    QStringList m_items;
};

} // namespace nuvora::test
