#pragma once
// vortel's whole run, from the banner to the exit status.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console_key.h"
#include "platform/directory_lock.h"
#include "platform/port_io.h"
#include "platform/printer_ports.h"

namespace vortel {

// What the run needs from the outside world, so tests can supply fakes.
struct RunEnvironment {
    std::ostream& out;
    TickClock& clock;
    ConsoleKey& key;
    // The V64jr upload's port access; the machine's own when left unset.
    PortIo* portIo = nullptr;
    PrinterPortSource* printerPorts = nullptr;
    // The lock on the work files' directory; the program keeps it until it
    // exits. A lock of the run's own, released at its end, when left unset.
    DirectoryLock* workDirectoryLock = nullptr;
    // The width of the terminal that `out` shows on; none for a pipe or a file.
    std::optional<unsigned> terminalColumns = std::nullopt;
};

// argv as the operating system passed it; returns the exit status.
int runAssembler(const std::vector<std::string>& argv, RunEnvironment& environment);

}  // namespace vortel
