#include "services/ModuleLocation.h"

#include <QDir>
#include <QFileInfo>

namespace nuvora::ModuleLocation {

QString find(const QString &executableFolder, const char *fileName, const char *installedFolder,
             const char *builtPath)
{
    const QString name = QString::fromUtf8(fileName);
    if (!executableFolder.isEmpty() && !name.isEmpty()) {
        const QDir folder(executableFolder);
        const QString installed = QDir(folder.filePath(QString::fromUtf8(installedFolder))).filePath(name);
        for (const QString &candidate : {folder.filePath(name), installed}) {
            if (QFileInfo(candidate).isFile())
                return QDir::cleanPath(candidate);
        }
    }
    return QString::fromUtf8(builtPath);
}

} // namespace nuvora::ModuleLocation
