#pragma once

#include <QString>
#include <QStringList>

// Where a private part of the application is found: a module (a library it loads at run
// time) or a helper program it starts. Only two places count, chosen by where the
// running executable is:
// - an executable the build made, running from the folder the build put it in, uses
//   the part where the build put it;
// - any other executable (an installed one, or one moved out of the build tree) uses
//   the part beside itself, else in its installation's module folder.
// A part missing from its place is missing: the build tree is never a fallback for an
// installed program, and library paths and the PATH are never searched.
namespace nuvora::ModuleLocation {

// The part `fileName` for an executable in `executableFolder` (with links resolved),
// when that file is there: `builtPath` when the folder is one of `buildFolders`
// (compared as they are, nothing resolved), else the file in `executableFolder`, else
// in `installedFolder` relative to it. Empty when there is no such file, or no
// executable folder.
QString find(const QString &executableFolder, const QStringList &buildFolders, const char *fileName,
             const char *installedFolder, const char *builtPath);

// The same for the running executable and the folders of this build tree.
QString find(const char *fileName, const char *installedFolder, const char *builtPath);

} // namespace nuvora::ModuleLocation
