#pragma once

#include <QDBusConnection>
#include <QObject>

namespace nuvora {

// Whether the desktop has a StatusNotifierItem host (a panel that shows tray items),
// asked of the desktop's StatusNotifierWatcher directly. Qt decides once per process,
// when the first tray icon is made, whether to speak that protocol, and never looks
// again; so no tray icon may be made before a host is known, or it stays invisible
// when the panel starts a moment after the application.
class TrayHostWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr char watcherService[] = "org.kde.StatusNotifierWatcher";
    static constexpr char watcherPath[] = "/StatusNotifierWatcher";

    explicit TrayHostWatch(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Whether a watcher runs and reports a registered host now.
    bool hostRegistered() const;
    // Whether a watcher runs at all.
    bool watcherPresent() const;

Q_SIGNALS:
    // A host has registered with the watcher.
    void hostAppeared();

private Q_SLOTS:
    void onHostRegistered();

private:
    QDBusConnection m_bus;
};

} // namespace nuvora
