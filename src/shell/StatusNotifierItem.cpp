/*
 * Puts the tray item on the given bus and announces it to the watcher running there. The
 * constructor has to obtain a bus name and then export the object; until both have succeeded
 * registerWithWatcher() does nothing, and afterwards it can be called again whenever a watcher may
 * have changed. The setters store a value and signal the change for hosts to read back, while
 * clicks arrive through the slots and leave as Qt signals.
 */
#include "shell/StatusNotifierItem.h"

#include "shell/TrayHostWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QPointer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace nuvora {

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, const QString &menuPath, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_menu(menuPath)
{
    // Has to come before the export, since QtDBus can only send the pixmap and tooltip properties
    // once their types are known.
    registerStatusNotifierTypes();
    if (!m_bus.isConnected())
        return;
    // The protocol's naming: the process and a number for each item it shows.
    static std::atomic<int> items{0};
    // The second item of process 4711 asks for org.kde.StatusNotifierItem-4711-2. A number is used
    // up even when its registration fails.
    const QString service = u"org.kde.StatusNotifierItem-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++items);
    if (!m_bus.registerService(service))
        return;
    // Stored only once the name is held, so that the destructor gives up nothing it does not own.
    m_service = service;
    m_exported = m_bus.registerObject(QString::fromLatin1(objectPath), this,
                                      QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals
                                          | QDBusConnection::ExportAllProperties);
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_exported)
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
    // Giving the name up is what tells the watcher the item has gone.
    if (!m_service.isEmpty())
        m_bus.unregisterService(m_service);
}

void StatusNotifierItem::registerWithWatcher()
{
    if (!m_exported)
        return;
    // This is the owner's unique bus name: a restarted watcher has a new one and gets a fresh
    // registration, while a repeated call for the same watcher sends nothing.
    const QString watcher = m_bus.interface()->serviceOwner(QString::fromLatin1(TrayHostWatch::watcherService));
    if (watcher.isEmpty() || watcher == m_registeredWith)
        return;
    // Noted before the answer comes, so that calls made in the meantime do not register twice.
    m_registeredWith = watcher;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(TrayHostWatch::watcherService),
                                       QString::fromLatin1(TrayHostWatch::watcherPath),
                                       QString::fromLatin1(TrayHostWatch::watcherService), u"RegisterStatusNotifierItem"_s);
    call << m_service;
    auto *answer = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The watcher's name is captured because another may take over while the call is pending; a
    // late error from the old one must not wipe the record of the new.
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, watcher](QDBusPendingCallWatcher *answered) {
        answered->deleteLater();
        // Refused or unanswered: the next watcher, or this one announcing a host,
        // is tried again.
        if (!answered->isError())
            Q_EMIT registered();
        else if (m_registeredWith == watcher)
            m_registeredWith.clear();
    });
}

void StatusNotifierItem::setIcon(const QString &name, const QString &themePath, const SniPixmaps &pixmaps)
{
    m_iconName = name;
    m_themePath = themePath;
    m_pixmaps = pixmaps;
    // Sent after all three fields are set, as a host may read them back in response.
    Q_EMIT NewIcon();
}

void StatusNotifierItem::setToolTip(const QString &text)
{
    m_toolTip = text;
    Q_EMIT NewToolTip();
}

QString StatusNotifierItem::category() const
{
    return u"ApplicationStatus"_s;
}

QString StatusNotifierItem::id() const
{
    return QCoreApplication::applicationName();
}

QString StatusNotifierItem::title() const
{
    return QGuiApplication::applicationDisplayName();
}

QString StatusNotifierItem::status() const
{
    return u"Active"_s;
}

SniToolTip StatusNotifierItem::toolTip() const
{
    // Hosts read the tooltip's text as markup: the fixed text has none.
    return {m_iconName, {}, m_toolTip, QString()};
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    Q_EMIT contextMenuRequested(QPoint(x, y));
}

void StatusNotifierItem::Activate(int x, int y)
{
    Q_EMIT activated(QPoint(x, y));
}

void StatusNotifierItem::SecondaryActivate(int, int)
{
    // A middle click means nothing to this item.
}

void StatusNotifierItem::Scroll(int, const QString &)
{
}

} // namespace nuvora
