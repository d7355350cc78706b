#pragma once

#include "shell/NuvoraMenuPanelSizing.h"

#include <QSettings>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace nuvora {

class AppDelegate;
class ShellPlatform;
class SleepWatcher;
class Store;
class SystemLook;
class Updater;

// Everything the application delegate reaches outside itself, handed in by the
// application's wiring or by a test. The referenced parts outlive the delegate.
struct AppDelegateParts {
    ShellPlatform &platform;
    // The account store of the launch's mode; the pointer may keep alive what the
    // store is built on.
    std::function<std::shared_ptr<Store>(bool demo, bool ephemeral)> makeStore;
    // The update controller; none when the build names no update feed.
    std::function<std::unique_ptr<Updater>()> makeUpdater = {};
    // Tells when the computer wakes from sleep; none leaves wake unobserved.
    std::function<std::unique_ptr<SleepWatcher>()> makeSleepWatcher = {};
    // The user's own settings, where the panel height lives across launches.
    std::function<std::unique_ptr<QSettings>()> userSettings = NuvoraMenuPanelSizing::userSettings;
    // The desktop's colour scheme and motion setting for the popover's colours; may be
    // null (light, motion on).
    SystemLook *look = nullptr;
    // How long the launch waits for a tray host before it opens the settings window.
    std::chrono::milliseconds trayHostPatience = std::chrono::seconds(10);

    // The developer modes' hand-offs. Each ends the launch sequence where it runs;
    // unset, the hand-off does nothing more.
    // The self-check with the absolute report path, run 0.5 s after launch.
    std::function<void(AppDelegate &, const QString &reportPath)> selfCheck = {};
    // The render mode with the directory as given.
    std::function<void(AppDelegate &, const QString &directory)> render = {};
};

} // namespace nuvora
