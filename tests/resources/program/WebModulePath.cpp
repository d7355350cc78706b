// Prints where the web module loader finds the module, seen from wherever this program
// is placed: a test copies it into an installed tree beside the installed executable.
#include "login/ClaudeWebModule.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%s\n", nuvora::ClaudeWebModule::defaultPath().toUtf8().constData());
    return 0;
}
