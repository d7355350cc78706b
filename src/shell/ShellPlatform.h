#pragma once

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace nuvora {

class Popover;
class SettingsWindowHost;
class StatusItem;
class Store;

// The commands of the application's main menu. On Linux they are the settings
// window's shortcuts: Ctrl+, settings, Ctrl+Q quit (Ctrl+W, closing the window, is
// the window's own).
struct MainMenu {
    std::function<void()> showSettings;
    std::function<void()> quit;
};

// What the application delegate asks of the desktop: the application object, the
// tray, the popover and the settings window. One real implementation on Qt Widgets
// and the tray, one fake that records every call, so that the launch logic runs in
// tests without a display.
class ShellPlatform {
public:
    virtual ~ShellPlatform() = default;

    // The process arguments, the program's own path first.
    virtual QStringList arguments() const = 0;
    // No taskbar entry, and closing the last window does not end the application.
    virtual void useAccessoryPolicy() = 0;
    // The main menu's commands, for every settings window made from now on.
    virtual void installMainMenu(MainMenu menu) = 0;

    // Whether a tray host is there to show the status item now.
    virtual bool trayHostAvailable() = 0;
    // Calls `done` once: with true as soon as a tray host is there, with false when
    // none has come within `limit`.
    virtual void waitForTrayHost(std::chrono::milliseconds limit, std::function<void(bool found)> done) = 0;

    virtual std::unique_ptr<StatusItem> createStatusItem() = 0;
    virtual std::unique_ptr<Popover> createPopover() = 0;
    // The settings window holding `content` (taken over), with the main menu's
    // commands as its shortcuts; made once.
    virtual std::unique_ptr<SettingsWindowHost> createSettingsWindow(QWidget *content, Store &store) = 0;

    // The visible height of the screen that holds the status item, else of the main
    // screen; none without a screen.
    virtual std::optional<int> screenVisibleHeight(const StatusItem *item) const = 0;

    // Ends the application through its normal termination path.
    virtual void terminate() = 0;
};

} // namespace nuvora
