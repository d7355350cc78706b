/*
 * Turns the argument list into flags and optional values by exact, case-sensitive matches in any
 * position, and separately resolves developer output paths.
 */
#include "shell/LaunchArguments.h"

#include <QDir>
#include <QFileInfo>

namespace nuvora {

LaunchArguments LaunchArguments::read(const QStringList &arguments)
{
    LaunchArguments launch;
    launch.demo = arguments.contains(QLatin1StringView(demoSwitch));
    // The demo switch implies an ephemeral store, so it needs no second switch.
    launch.ephemeral = launch.demo || arguments.contains(QLatin1StringView(emptySwitch));
    launch.settings = arguments.contains(QLatin1StringView(settingsSwitch));
    launch.menuCheck = valueAfter(arguments, QString::fromLatin1(menuCheckSwitch));
    launch.render = valueAfter(arguments, QString::fromLatin1(renderSwitch));
    launch.hoverAll = arguments.contains(QLatin1StringView(hoverAllSwitch));
    launch.openRefreshList = arguments.contains(QLatin1StringView(refreshListSwitch));
    launch.openAppearanceList = arguments.contains(QLatin1StringView(appearanceListSwitch));
    return launch;
}

std::optional<QString> LaunchArguments::valueAfter(const QStringList &arguments, const QString &name)
{
    // The next argument is taken as it stands, even another switch: "--qa-render --settings" gives
    // render the value "--settings" and sets settings too.
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

std::optional<QString> LaunchArguments::artifactPath(const QString &path)
{
    // Checked on the cleaned path, so that ".." cannot lead out of the folder again.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // "/w/_local_artifacts/a.json" passes; "/w/_local_artifacts/../a.json" cleans to "/w/a.json"
    // and does not. The folder itself, its trailing slash cleaned away, gives none.
    if (!absolute.contains(QLatin1StringView(artifactsFolder)))
        return std::nullopt;
    return absolute;
}

} // namespace nuvora
