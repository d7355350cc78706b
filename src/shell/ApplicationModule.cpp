#include "shell/ApplicationModule.h"

#include "services/ModuleLocation.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

namespace nuvora::ApplicationModule {

namespace {

#ifdef NUVORA_DESKTOP_MODULE_PATH
constexpr const char *builtModulePath = NUVORA_DESKTOP_MODULE_PATH;
constexpr const char *moduleFileName = NUVORA_DESKTOP_MODULE_FILE_NAME;
constexpr const char *installedFolder = NUVORA_DESKTOP_MODULE_INSTALL_DIR; // relative to the executable's folder
#else
constexpr const char *builtModulePath = "";
constexpr const char *moduleFileName = "";
constexpr const char *installedFolder = "";
#endif

} // namespace

QString defaultPath()
{
    // No application object exists yet to say where the executable is.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString executableFolder = executable.isEmpty() ? QString() : QFileInfo(executable).path();
    return ModuleLocation::find(executableFolder, moduleFileName, installedFolder, builtModulePath);
}

int run(int argc, char **argv, const QString &path)
{
    QLibrary module(path);
    // The module stays for the life of the process; it is the application.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    const auto entry = path.isEmpty() || !QFileInfo(path).isAbsolute()
        ? nullptr
        : reinterpret_cast<Entry>(module.resolve(entrySymbol));
    if (!entry) {
        std::fputs("Nuvora: the application module cannot be loaded; the installation is incomplete.\n", stderr);
        return 1;
    }
    return entry(argc, argv);
}

} // namespace nuvora::ApplicationModule
