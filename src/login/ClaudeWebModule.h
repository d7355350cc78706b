#pragma once

#include "login/ClaudeWebSession.h"

#include <QString>

#include <memory>

namespace nuvora {

// The web module (the only code that links the browser engine) is loaded on the
// first Claude sign-in and stays loaded for the life of the process.
class ClaudeWebModule {
public:
    // The exported factory every web module provides: a new session, or null when the
    // process cannot show one.
    static constexpr const char *factorySymbol = "nuvoraCreateClaudeWebSession";
    using Factory = ClaudeWebSession *(*)();

    // The module beside the running executable when it is there, else in the library
    // folder of the installation the executable belongs to, else where the build put
    // it. Never a search of library paths.
    static QString defaultPath();

    // A new session from the module at `path` (an absolute file path), or null when
    // the module cannot be loaded, has no factory, or the application has no widgets
    // to show a window with.
    static std::unique_ptr<ClaudeWebSession> createSession(const QString &path = defaultPath());
};

} // namespace nuvora
