#include "support/PanelWatcher.h"

#include <QDBusMessage>
#include <QMutexLocker>

namespace nuvora::test {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

bool PanelWatcher::serve(QDBusConnection bus, bool objectFirst)
{
    m_bus = std::move(bus);
    if (objectFirst && !serveObject())
        return false;
    return m_bus.registerService(watcherService);
}

bool PanelWatcher::serveObject()
{
    return m_bus.registerObject(watcherPath, this,
                                QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals
                                    | QDBusConnection::ExportAllProperties);
}

void PanelWatcher::stop()
{
    if (!m_bus.isConnected())
        return;
    m_bus.unregisterService(watcherService);
    m_bus.unregisterObject(watcherPath);
    QMutexLocker locked(&m_lock);
    m_items.clear();
}

QStringList PanelWatcher::registeredItems() const
{
    QMutexLocker locked(&m_lock);
    return m_items;
}

void PanelWatcher::RegisterStatusNotifierItem(const QString &service)
{
    // An item names its bus name, or only its object path on the caller's connection.
    const QString item = service.startsWith(u'/') ? message().service() + service
                                                  : service + QStringLiteral("/StatusNotifierItem");
    {
        QMutexLocker locked(&m_lock);
        m_items.append(item);
    }
    Q_EMIT StatusNotifierItemRegistered(item);
}

void PanelWatcher::RegisterStatusNotifierHost(const QString &)
{
    // The panel's own host is there already; another one changes nothing it says.
}

} // namespace nuvora::test
