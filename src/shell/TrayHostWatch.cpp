#include "shell/TrayHostWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace nuvora {

namespace {

// A watcher answers at once; this only bounds a bus that hangs.
constexpr int answerTimeoutMs = 2000;

} // namespace

TrayHostWatch::TrayHostWatch(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    // By service name: the bus follows the name to whichever watcher owns it, also
    // one that starts later.
    if (m_bus.isConnected())
        m_bus.connect(QLatin1StringView(watcherService), QLatin1StringView(watcherPath),
                      QLatin1StringView(watcherService), u"StatusNotifierHostRegistered"_s, this,
                      SLOT(onHostRegistered()));
}

bool TrayHostWatch::hostRegistered() const
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1StringView(watcherService), QLatin1StringView(watcherPath),
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << QString::fromLatin1(watcherService) << u"IsStatusNotifierHostRegistered"_s;
    // Asking must not start a watcher that the desktop does not run.
    get.setAutoStartService(false);
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, answerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool TrayHostWatch::watcherPresent() const
{
    return m_bus.isConnected() && m_bus.interface()->isServiceRegistered(QString::fromLatin1(watcherService));
}

void TrayHostWatch::onHostRegistered()
{
    Q_EMIT hostAppeared();
}

} // namespace nuvora
