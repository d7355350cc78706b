// Prints where the executable finds its application module, seen from wherever this
// program is placed: a test copies it into an installed tree beside the installed
// executable.
#include "shell/ApplicationModule.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", nuvora::ApplicationModule::defaultPath().toUtf8().constData());
    return 0;
}
