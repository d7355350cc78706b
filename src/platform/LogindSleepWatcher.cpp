#include "platform/LogindSleepWatcher.h"

using namespace Qt::StringLiterals;

namespace nuvora {

LogindSleepWatcher::LogindSleepWatcher(QObject *parent)
    : LogindSleepWatcher(QDBusConnection::systemBus(), parent)
{
}

LogindSleepWatcher::LogindSleepWatcher(QDBusConnection bus, QObject *parent)
    : SleepWatcher(parent), m_bus(std::move(bus))
{
    // Naming the service makes the bus library deliver only what its current owner
    // sends; another client cannot fake a wake.
    m_watching = m_bus.isConnected()
        && m_bus.connect(QLatin1StringView(service), QLatin1StringView(path), QLatin1StringView(interface),
                         u"PrepareForSleep"_s, this, SLOT(prepareForSleep(bool)));
}

void LogindSleepWatcher::prepareForSleep(bool starting)
{
    if (!starting)
        Q_EMIT woke();
}

} // namespace nuvora

// Compiled here rather than with every other class of the library, so that a program
// linking only part of it does not pull in the rest.
#include "moc_LogindSleepWatcher.cpp"
