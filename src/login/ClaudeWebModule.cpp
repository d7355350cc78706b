#include "login/ClaudeWebModule.h"

#include "services/ModuleLocation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace nuvora {

QString ClaudeWebModule::defaultPath()
{
    const QString executableFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return ModuleLocation::find(executableFolder, NUVORA_WEB_MODULE_FILE_NAME, NUVORA_WEB_MODULE_INSTALL_DIR,
                                NUVORA_WEB_MODULE_PATH);
}

std::unique_ptr<ClaudeWebSession> ClaudeWebModule::createSession(const QString &path)
{
    // The window needs a widgets application; a console process (the probe) must not
    // even map the browser engine.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || !app->inherits("QApplication"))
        return nullptr;
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isAbsolute() || !file.isFile())
        return nullptr;

    // Resolved once per module file; the library stays loaded, so the pointer stays valid.
    static QHash<QString, Factory> factories;
    const QString key = file.canonicalFilePath();
    auto found = factories.constFind(key);
    if (found == factories.constEnd()) {
        QLibrary library(key);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load())
            return nullptr;
        const auto factory = reinterpret_cast<Factory>(library.resolve(factorySymbol));
        if (!factory)
            return nullptr;
        found = factories.insert(key, factory);
    }
    return std::unique_ptr<ClaudeWebSession>((*found)());
}

} // namespace nuvora
