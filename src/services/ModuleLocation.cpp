/*
 * Turns a file name into the path of an existing file, or an empty string, after one decision:
 * whether the executable's folder is in the build's list. The short find() gathers what depends on
 * the process; the long one works from its arguments and the file system alone.
 */
#include "services/ModuleLocation.h"

#include <nuvora/BuildTree.h>

#include <QDir>
#include <QFileInfo>

namespace nuvora::ModuleLocation {

namespace {

// The kernel's own name for the running executable, links resolved; asked for anew
// each time, as no application object need exist yet.
QString runningExecutableFolder()
{
    // canonicalFilePath() is empty when the link's target no longer exists, as after the
    // executable is deleted while running; find() then finds nothing.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return executable.isEmpty() ? QString() : QFileInfo(executable).path();
}

QStringList buildTreeFolders()
{
    QStringList folders;
    for (const char *folder : build::executableFolders)
        folders.append(QString::fromUtf8(folder));
    return folders;
}

QString existingFile(const QString &path)
{
    return QFileInfo(path).isFile() ? QDir::cleanPath(path) : QString();
}

} // namespace

QString find(const QString &executableFolder, const QStringList &buildFolders, const char *fileName,
             const char *installedFolder, const char *builtPath)
{
    const QString name = QString::fromUtf8(fileName);
    if (executableFolder.isEmpty() || name.isEmpty())
        return {};
    if (buildFolders.contains(executableFolder))
        return existingFile(QString::fromUtf8(builtPath));
    const QDir folder(executableFolder);
    if (QString beside = existingFile(folder.filePath(name)); !beside.isEmpty())
        return beside;
    // From "/opt/app/bin", an installed folder of "../lib/app" gives "/opt/app/lib/app/" plus the
    // name, once cleanPath() has removed the "..".
    return existingFile(QDir(folder.filePath(QString::fromUtf8(installedFolder))).filePath(name));
}

QString find(const char *fileName, const char *installedFolder, const char *builtPath)
{
    return find(runningExecutableFolder(), buildTreeFolders(), fileName, installedFolder, builtPath);
}

} // namespace nuvora::ModuleLocation
