#include "shell/NuvoraMain.h"

#include "shell/Probe.h"

#include <cstdio>
#include <cstring>

namespace nuvora {

int NuvoraMain::main(int argc, char **argv)
{
    // Any argument counts, the program's own name included.
    for (int i = 0; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], Probe::switchName) == 0)
            Probe::exec(argc, argv);
    }
    std::fputs("Nuvora: the tray interface is not built yet; see README.md.\n", stderr);
    return 1;
}

} // namespace nuvora
