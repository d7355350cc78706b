// The one symbol the desktop module exports: the executable finds it by name.
#include "shell/ApplicationMain.h"

extern "C" __attribute__((visibility("default"))) int nuvoraRunApplication(int argc, char **argv)
{
    return nuvora::ApplicationMain::run(argc, argv);
}
