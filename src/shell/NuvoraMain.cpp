#include "shell/NuvoraMain.h"

#include "shell/ApplicationModule.h"
#include "shell/Probe.h"

#include <cstring>

namespace nuvora {

int NuvoraMain::main(int argc, char **argv)
{
    // Any argument counts, the program's own name included.
    for (int i = 0; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], Probe::switchName) == 0)
            Probe::exec(argc, argv);
    }
    return ApplicationModule::run(argc, argv);
}

} // namespace nuvora
