#include <cstdio>

int main()
{
    std::fprintf(stderr, "Portavo: the station cannot start yet; its start-up is still being built.\n");
    return 1;
}
