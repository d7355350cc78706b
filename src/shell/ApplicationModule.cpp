/*
 * Finds the application module on disk, loads it into the process and hands it the command line,
 * so that the module's exit status becomes the caller's.
 */
#include "shell/ApplicationModule.h"

#include "services/ModuleLocation.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

namespace nuvora::ApplicationModule {

QString defaultPath()
{
    return ModuleLocation::find(NUVORA_DESKTOP_MODULE_FILE_NAME, NUVORA_DESKTOP_MODULE_INSTALL_DIR,
                                NUVORA_DESKTOP_MODULE_PATH);
}

int run(int argc, char **argv, const QString &path)
{
    QLibrary module(path);
    // The module stays for the life of the process; it is the application.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    // QLibrary searches the system's library folders for a bare name, so a relative or empty path
    // is turned down before any loading is tried.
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
