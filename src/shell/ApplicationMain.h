#pragma once

// The tray application's road through the process: the application object, the
// single-instance guard, the termination signals and the application delegate over
// the production parts, then the event loop.
namespace nuvora::ApplicationMain {

// The process's exit status.
int run(int argc, char **argv);

} // namespace nuvora::ApplicationMain
