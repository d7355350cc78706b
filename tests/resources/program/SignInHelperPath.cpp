// Prints where the tray finds the Claude sign-in helper, seen from wherever this program
// is placed: a test copies it into an installed tree beside the installed executable.
#include "login/ClaudeSignInProcess.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%s\n", nuvora::ClaudeSignInProcess::defaultProgram().toUtf8().constData());
    return 0;
}
