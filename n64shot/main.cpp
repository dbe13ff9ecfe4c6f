// n64shot: boots a ROM image in the emulator, says where the program stopped,
// checks and dumps its memory and writes the screen it left as a PNG.

#include <iostream>
#include <string>
#include <vector>

#include "n64shot/shot.h"

int main(int argc, char** argv) {
    using namespace vortel::emulator;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine line = parseCommandLine(arguments);
    switch (line.kind) {
    case CommandLineKind::Help:
        std::cout << usageText();
        return EXIT_STOPPED;
    case CommandLineKind::Version:
        std::cout << "n64shot (vortel) " << N64SHOT_VERSION_TEXT << "\n";
        return EXIT_STOPPED;
    case CommandLineKind::Error:
        std::cerr << "n64shot: " << line.error << "\n"
                  << "Try 'n64shot --help' for more information.\n";
        return EXIT_BAD_INPUT;
    case CommandLineKind::Run:
        break;
    }
    return runShot(line.options, std::cout, std::cerr);
}
