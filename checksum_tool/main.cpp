/*
 * Passes every argument, program path first, and the standard streams to the checksum tool.
 */
#include <iostream>
#include <string>
#include <vector>

#include "checksum_tool/checksum_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    return vortel::runChecksumTool(arguments, std::cout, std::cerr);
}
