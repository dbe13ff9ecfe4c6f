#include <cstdio>

int main() {
    std::fputs("Usage: tarnwick <rom image>\n", stderr);
    return 1;
}
