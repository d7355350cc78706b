#pragma once

#include <QString>

// The tray application lives in a module of its own that the executable loads only
// on the application's road: the headless probe then never maps the widget, GUI
// and D-Bus libraries, and starts as fast as a bare core program.
namespace nuvora::ApplicationModule {

// What the module exports: the application's whole run, returning the exit status.
inline constexpr char entrySymbol[] = "nuvoraRunApplication";
using Entry = int (*)(int argc, char **argv);

// The module where ModuleLocation says: where the build put it for the build tree's
// own executable, else beside the running executable or in the module folder of its
// installation. Empty when it is not there.
QString defaultPath();

// Loads the module at `path` and runs the application; 1, with one line on standard
// error, when the module cannot be loaded.
int run(int argc, char **argv, const QString &path = defaultPath());

} // namespace nuvora::ApplicationModule
