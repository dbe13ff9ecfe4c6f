/*
 * Entry point for vortel-lint: passes argv to runLint with the standard streams, and turns running
 * out of memory into an error status and a message.
 */
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "lint/lint_run.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv, argv + argc);
    try {
        const int status = vortel::lint::runLint(arguments, std::cout, std::cerr);
        std::cout.flush();
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << "vortel-lint: error: out of memory\n";
        return vortel::lint::LINT_ERRORS;
    }
}
