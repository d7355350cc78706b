#include <cstdio>

int main()
{
    std::fputs("Nuvora: the tray interface is not built yet; see README.md.\n", stderr);
    return 1;
}
