#include <cstdio>

int main()
{
    std::fputs("Tesk Rivare: the main window is not built yet. This build reads and checks "
               "scores through its libraries and tests only.\n",
               stderr);
    return 1;
}
