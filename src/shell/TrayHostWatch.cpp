#include "shell/TrayHostWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nuvora {

namespace {

// A watcher answers at once; this only bounds a bus that hangs.
constexpr int answerTimeoutMs = 2000;
// How long a watcher that has just come is asked, and how often: panels take their
// name a moment before they serve their object.
constexpr auto askingWindow = 4s;
constexpr auto askingInterval = 150ms;

QDBusMessage hostQuestion()
{
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1StringView(TrayHostWatch::watcherService),
                                                      QLatin1StringView(TrayHostWatch::watcherPath),
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << QString::fromLatin1(TrayHostWatch::watcherService) << u"IsStatusNotifierHostRegistered"_s;
    // Asking must not start a watcher that the desktop does not run.
    get.setAutoStartService(false);
    return get;
}

} // namespace

TrayHostWatch::TrayHostWatch(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_names(QString::fromLatin1(watcherService), m_bus, QDBusServiceWatcher::WatchForRegistration)
{
    m_retry.setInterval(askingInterval);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &TrayHostWatch::ask);
    if (!m_bus.isConnected())
        return;
    // By service name: the bus follows the name to whichever watcher owns it, also
    // one that starts later.
    m_bus.connect(QLatin1StringView(watcherService), QLatin1StringView(watcherPath), QLatin1StringView(watcherService),
                  u"StatusNotifierHostRegistered"_s, this, SLOT(onHostRegistered()));
    connect(&m_names, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::startAsking);
    // A watcher that took its name just before us may not answer yet.
    if (watcherPresent())
        startAsking();
}

bool TrayHostWatch::hostRegistered() const
{
    if (!m_bus.isConnected())
        return false;
    const QDBusMessage reply = m_bus.call(hostQuestion(), QDBus::Block, answerTimeoutMs);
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
    m_asking = false;
    m_retry.stop();
    Q_EMIT hostAppeared();
}

void TrayHostWatch::startAsking()
{
    m_askUntil = QDeadlineTimer(askingWindow);
    if (m_asking)
        return;
    m_asking = true;
    ask();
}

void TrayHostWatch::ask()
{
    if (!m_asking)
        return;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(hostQuestion(), answerTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answered) {
        answered->deleteLater();
        if (!m_asking)
            return; // the signal came first
        const QDBusPendingReply<QDBusVariant> reply = *answered;
        if (!reply.isError() && reply.value().variant().toBool()) {
            onHostRegistered();
            return;
        }
        // Not serving yet, or no host yet: asked again for a while; after that a host
        // that registers announces itself.
        if (m_askUntil.hasExpired())
            m_asking = false;
        else
            m_retry.start();
    });
}

} // namespace nuvora
