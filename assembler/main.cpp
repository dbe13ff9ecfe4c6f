#include <iostream>
#include <string>
#include <vector>

#include "assembler/run_sequence.h"
#include "platform/clock.h"
#include "platform/console_key.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments(argv, argv + argc);
    vortel::MonotonicTickClock clock;
    vortel::NoWaitConsoleKey key;
    vortel::RunEnvironment environment{std::cout, clock, key};
    return vortel::runAssembler(arguments, environment);
}
