// The floor of the probe's start-up: a bare core application that prints one line.
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::puts("hello");
    return 0;
}
