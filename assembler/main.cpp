#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "assembler/run_sequence.h"
#include "platform/clock.h"
#include "platform/directory_lock.h"
#include "platform/port_io.h"
#include "platform/printer_ports.h"
#include "platform/terminal_key.h"
#include "platform/terminal_width.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments(argv, argv + argc);
    vortel::MonotonicTickClock clock;
    vortel::TerminalConsoleKey key;
    vortel::HardwarePortIo portIo;
    vortel::ParportPrinterPorts printerPorts;
    // Held until the process ends: every ending but a clean run leaves the work
    // files for the user, and the next run in the directory must not take them.
    vortel::DirectoryLock workLock;
    vortel::RunEnvironment environment{std::cout, clock, key, &portIo, &printerPorts, &workLock,
                                         vortel::terminalColumns(STDOUT_FILENO)};
    try {
        return vortel::runAssembler(arguments, environment);
    } catch (const std::bad_alloc&) {
        // Tables and buffers grow with the source; running out ends the run cleanly.
        std::cout << "Out of memory.\n" << std::flush;
        return 1;
    }
}
