#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace nuvora {

// The switches the application reads at launch. The developer switches that take a
// value ignore a switch given as the last argument.
struct LaunchArguments {
    static constexpr char demoSwitch[] = "--qa-demo";
    static constexpr char emptySwitch[] = "--qa-empty";
    static constexpr char settingsSwitch[] = "--settings";
    static constexpr char menuCheckSwitch[] = "--qa-menu-check";
    static constexpr char renderSwitch[] = "--qa-render";
    static constexpr char hoverAllSwitch[] = "--qa-hover-all";
    static constexpr char refreshListSwitch[] = "--qa-dropdown-refresh";
    static constexpr char appearanceListSwitch[] = "--qa-dropdown-appearance";
    // What a developer report or render path must contain.
    static constexpr char artifactsFolder[] = "/_local_artifacts/";

    bool demo = false;      // the demo store with sample accounts
    bool ephemeral = false; // nothing read or written: the demo or the empty store
    bool settings = false;  // open the settings window at launch
    std::optional<QString> menuCheck; // the argument after "--qa-menu-check"
    std::optional<QString> render;    // the argument after "--qa-render"
    bool hoverAll = false;            // every control drawn as if the pointer were on it
    bool openRefreshList = false;     // the refresh interval's option list opens when shown
    bool openAppearanceList = false;  // the appearance's option list opens when shown

    static LaunchArguments read(const QStringList &arguments);
    // The argument after the first one equal to `name`; none when there is no such
    // argument or it is the last one.
    static std::optional<QString> valueAfter(const QStringList &arguments, const QString &name);
    // `path` made absolute against the current folder and cleaned of "." and ".."
    // parts, when it then contains the developer artifacts folder; none otherwise.
    static std::optional<QString> artifactPath(const QString &path);
};

} // namespace nuvora
