#pragma once

#include <QString>

// Where a private part of the application is found: a module (a library it loads at run
// time) or a helper program it starts.
namespace nuvora::ModuleLocation {

// The module `fileName` beside the executable in `executableFolder` when it is
// there, else in `installedFolder` (the installation's module folder, relative to the
// executable's), else `builtPath`, where the build put it. Never a search of library
// paths. Without an executable folder, `builtPath`.
QString find(const QString &executableFolder, const char *fileName, const char *installedFolder,
             const char *builtPath);

} // namespace nuvora::ModuleLocation
