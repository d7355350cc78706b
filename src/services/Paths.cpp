#include "services/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace nuvora {

namespace {

// QStandardPaths falls back to the home folder's defaults itself; the guard only
// keeps an empty answer from turning into a path at the file-system root.
QString location(QStandardPaths::StandardLocation kind, const QString &fallback)
{
    const QString path = QStandardPaths::writableLocation(kind);
    return path.isEmpty() ? QDir::homePath() + fallback : path;
}

} // namespace

Paths Paths::standard()
{
    return {location(QStandardPaths::GenericDataLocation, QStringLiteral("/.local/share"))
                + QStringLiteral("/Nuvora"),
            location(QStandardPaths::GenericConfigLocation, QStringLiteral("/.config")), QDir::homePath()};
}

} // namespace nuvora
