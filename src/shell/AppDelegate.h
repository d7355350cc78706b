#pragma once

#include "kit/UiBus.h"
#include "shell/AppDelegateParts.h"
#include "shell/LaunchArguments.h"
#include "shell/NuvoraMenuPanelSizing.h"
#include "shell/ShellPlatform.h"
#include "views/NuvoraUpdateStatus.h"
#include "views/UpdateActions.h"
#include "views/ViewContext.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace nuvora {

class NuvoraResizableMenuPanel;
class Popover;
class SettingsWindowHost;
class SleepWatcher;
class StatusItem;
class Store;
class Updater;

// The one application delegate: it runs the launch sequence and then owns, for the
// life of the process, everything that makes the program a tray application: the
// account store, the status item, the popover with the menu panel and its height,
// the settings window, the end-editing monitor, the update controller and the wake
// observer. It reaches the desktop only through ShellPlatform, so the launch logic
// runs in tests without a display. It is also what the update controls reach: with
// an update controller it hands itself to the views as their actions. Main thread only.
class AppDelegate final : public QObject, public UpdateActions {
    Q_OBJECT
public:
    static constexpr const char *toolTip = "Nuvora · Codex 与 Claude 用量";
    static constexpr const char *settingsItemTitle = "设置…";
    static constexpr const char *quitItemTitle = "退出 Nuvora";
    static constexpr const char *settingsWindowTitle = "Nuvora 设置";

    // Makes the popover and the panel sizing; nothing else happens before launch.
    explicit AppDelegate(AppDelegateParts parts, QObject *parent = nullptr);
    ~AppDelegate() override;

    // "Nuvora，" + the number of accounts + " 个账号".
    static QString accessibilityLabel(qsizetype accounts);

    // The launch sequence; called once, from the running event loop.
    void applicationDidFinishLaunching();
    // The status item's left click: closes the shown popover, else opens it.
    void togglePopover();
    // Opens the one settings window, made on first use.
    void showSettings();
    // A later launch of the application: shows the settings window.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Closing the settings window never ends the application.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // The termination path: the end-editing monitor goes, a running sign-in is
    // cancelled, then the account file is written and a renewed credential the keyring
    // has not stored yet is tried once more, without a dialog. Runs once.
    void applicationWillTerminate();
    // Ends the application through its normal termination path.
    void quit();

    // The update controller's answers: the shared status then offers `displayVersion`,
    // or nothing.
    void updateFound(const QString &displayVersion);
    void noUpdateFound();

    // The update controls' three steps, in the order they run them.
    void closePopup() override;
    void activateApplication() override;
    // Asks the controller to check; nothing without one.
    void checkForUpdates() override;

    // The requested height rounded and held within the screen's limits becomes the
    // panel's height and the popover's content size.
    void resizePanel(double height);

    Store *store() const { return m_store.get(); }
    // The context of the root views; only once launched.
    ViewContext viewContext();
    Updater *updaterController() const { return m_updaterController.get(); }
    StatusItem *statusItem() const { return m_statusItem.get(); }
    Popover &popover() const { return *m_popover; }
    SettingsWindowHost *settingsWindow() const { return m_settingsWindow.get(); }
    NuvoraMenuPanelSizing &panelSizing() { return *m_panelSizing; }
    QObject *focusDismissal() const { return m_focusDismissal.get(); }

private:
    void configureStatusItem();
    void installPanel();
    // Readies the popover's first opening a step at a time while the application
    // is idle, so that the opening shows what later ones show as fast as they do.
    void prepareFirstOpening();
    void observeAccounts();
    void observeWake();
    // The hand-offs to the developer self-check and render modes; true when one took
    // the rest of the launch over.
    bool handOffToDeveloperModes(const LaunchArguments &launch);
    // Without a tray host the settings window is the only way in.
    void waitForATrayHost();
    void showAccessibilityLabel();
    void saveDraggedHeight();

    AppDelegateParts m_parts;
    ShellPlatform &m_platform;
    // What the views are given beside the store; before everything that holds views.
    UiBus m_bus;
    NuvoraUpdateStatus m_updateStatus;
    // How the application was launched; the views are made with its developer switches.
    LaunchArguments m_launch;

    std::shared_ptr<Store> m_store;
    std::unique_ptr<Updater> m_updaterController;
    std::unique_ptr<StatusItem> m_statusItem;
    // Before the popover: the panel inside the popover refers to it.
    std::unique_ptr<NuvoraMenuPanelSizing> m_panelSizing;
    std::unique_ptr<Popover> m_popover;
    QPointer<NuvoraResizableMenuPanel> m_panelHost; // the popover's content
    std::unique_ptr<SettingsWindowHost> m_settingsWindow;
    std::unique_ptr<SleepWatcher> m_sleepWatcher;
    QList<QMetaObject::Connection> m_cancellables;
    std::unique_ptr<QObject> m_focusDismissal;
    bool m_terminated = false;
    bool m_openedPopover = false;
};

} // namespace nuvora
