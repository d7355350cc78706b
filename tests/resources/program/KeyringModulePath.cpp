// Prints where the vault finds its keyring module, seen from wherever this program is
// placed: a test copies it into an installed tree beside the installed executable.
#include "services/SecretServiceBackend.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%s\n", nuvora::SecretServiceBackend::defaultModulePath().toUtf8().constData());
    return 0;
}
