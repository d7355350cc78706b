#pragma once

#include "platform/SleepWatcher.h"

#include <QDBusConnection>

namespace nuvora {

// Wake from sleep as logind announces it: the login manager's PrepareForSleep(false)
// on the system bus. Only the signal's true sender, the owner of the name
// "org.freedesktop.login1", counts. Without a bus (no system bus in a container, a
// session without logind) nothing is ever reported, and that is no failure.
class LogindSleepWatcher final : public SleepWatcher {
    Q_OBJECT
public:
    static constexpr char service[] = "org.freedesktop.login1";
    static constexpr char path[] = "/org/freedesktop/login1";
    static constexpr char interface[] = "org.freedesktop.login1.Manager";

    // The system bus.
    explicit LogindSleepWatcher(QObject *parent = nullptr);
    LogindSleepWatcher(QDBusConnection bus, QObject *parent = nullptr);

    // Whether the signal is subscribed to on a connected bus.
    bool isWatching() const { return m_watching; }

private Q_SLOTS:
    void prepareForSleep(bool starting);

private:
    QDBusConnection m_bus;
    bool m_watching = false;
};

} // namespace nuvora
