#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

namespace nuvora {

// Whether the desktop has a StatusNotifierItem host (a panel that shows tray items),
// asked of the desktop's StatusNotifierWatcher directly. Watchers that run inside a
// panel (Xfce's, LXQt's) only take their bus name and never announce their built-in
// host, so the watcher is asked whenever its name appears, not only when it signals a
// host; a watcher that has just taken its name may not serve its object yet, so it is
// asked again for a few seconds until it says it has a host.
class TrayHostWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr char watcherService[] = "org.kde.StatusNotifierWatcher";
    static constexpr char watcherPath[] = "/StatusNotifierWatcher";

    explicit TrayHostWatch(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Whether a watcher runs and reports a registered host now (asks and waits).
    bool hostRegistered() const;
    // Whether a watcher runs at all.
    bool watcherPresent() const;

    QDBusConnection bus() const { return m_bus; }

Q_SIGNALS:
    // A watcher with a host is there: one has just come, or the running one has
    // announced a host. Emitted again for every watcher that comes later.
    void hostAppeared();

private Q_SLOTS:
    void onHostRegistered();

private:
    void startAsking();
    void ask();

    QDBusConnection m_bus;
    QDBusServiceWatcher m_names;
    // While set, a newly come watcher is asked again at every tick until it answers.
    QTimer m_retry;
    QDeadlineTimer m_askUntil;
    bool m_asking = false;
};

} // namespace nuvora
