#pragma once

#include <QString>

namespace nuvora {

// The user's folders the application reads and writes; injected so that tests
// run in temporary folders.
struct Paths {
    QString dataDirectory;   // the application folder, ~/.local/share/Nuvora
    QString configDirectory; // the user's configuration folder, $XDG_CONFIG_HOME
    QString homeDirectory;   // the user's home folder

    // The folders of the user running the process.
    static Paths standard();
};

} // namespace nuvora
