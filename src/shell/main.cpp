/*
 * Hands the arguments to NuvoraMain and returns its result as exit code.
 */
#include "shell/NuvoraMain.h"

int main(int argc, char **argv)
{
    return nuvora::NuvoraMain::main(argc, argv);
}
