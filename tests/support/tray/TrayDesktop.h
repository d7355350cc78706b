#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace nuvora::test {

// One StatusNotifierItem as the watcher lists it.
struct TrayItem {
    QString service; // the item's bus name
    QString path;    // its object path
};

// A desktop of its own for one test: a private X server, a private session bus, the
// StatusNotifierItem watcher that panels rely on, and a host registered the way a
// panel registers one. Programs launched on it run on the xcb platform and show their
// tray icons to this host; the test then acts as the panel, reading an item's
// properties and calling its methods. Everything is stopped when it goes away.
class TrayDesktop {
public:
    TrayDesktop();
    ~TrayDesktop();

    TrayDesktop(const TrayDesktop &) = delete;
    TrayDesktop &operator=(const TrayDesktop &) = delete;

    // The programs this needs that are not installed; tests skip when any is missing.
    static QStringList missingPrograms();

    // Brings everything up; false, with the failure recorded, when a part does not.
    // Without `notifierHost`, only the X server and the bus: no watcher and no host.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(10), bool notifierHost = true);

    // Starts a helper program of the desktop (a window manager, a tray) on its display
    // and bus; it belongs to the desktop and is stopped with it.
    QProcess *startHelperProgram(const QString &program, const QStringList &arguments = {});

    QString display() const { return m_display; }
    QString busAddress() const { return m_busAddress; }
    QDBusConnection bus() const { return m_bus; }
    QString hostName() const { return m_hostName; }
    static constexpr int screenWidth = 1280;
    static constexpr int screenHeight = 800;

    // The environment a program on this desktop runs with: the test's own, with the
    // display, the bus and the xcb platform of this desktop.
    QProcessEnvironment environment() const;

    // What a program launched here printed since it was last asked, after how it ended
    // if it has; empty without a program.
    static QString outputOf(QProcess *program);

    // Starts `program` on this desktop, with `overrides` set in its environment. The
    // process belongs to the desktop and is stopped with it.
    QProcess *launch(const QString &program, const QStringList &arguments = {},
                     const QProcessEnvironment &overrides = {});

    // The items on the watcher's RegisteredStatusNotifierItems.
    QList<TrayItem> registeredItems() const;

    // Waits for an item of `program` (matched by the process id of its bus
    // connection) to be registered with the watcher.
    std::optional<TrayItem> waitForItem(const QProcess &program,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // A property of the item's org.kde.StatusNotifierItem interface; invalid when it
    // cannot be read.
    QVariant itemProperty(const TrayItem &item, const QString &name) const;

    // The labels of the item's menu entries as a panel reads them to show the menu
    // itself (a separator reads as an empty label); empty when there is no menu.
    QStringList menuLabels(const TrayItem &item) const;

    // Clicks the item as a panel does on a left click at (x, y).
    bool activate(const TrayItem &item, int x, int y) const;

private:
    QProcess *startHelper(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    bool readFirstLine(QProcess *process, QString &line, std::chrono::milliseconds timeout);
    bool startWatcher(std::chrono::milliseconds timeout);
    bool registerHost();
    std::optional<TrayItem> findItem(const QProcess &program) const;
    static void stop(QProcess *process);

    QTemporaryDir m_folder;
    QString m_display;
    QString m_busAddress;
    QString m_connectionName;
    QDBusConnection m_bus;
    QString m_hostName;
    std::vector<std::unique_ptr<QProcess>> m_helpers;  // X server, bus, watcher, in start order
    std::vector<std::unique_ptr<QProcess>> m_programs; // what the test launched
};

} // namespace nuvora::test
