#pragma once
// vortel's whole run, from the banner to the exit status.

#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console_key.h"

namespace vortel {

// What the run needs from the outside world, so tests can supply fakes.
struct RunEnvironment {
    std::ostream& out;
    TickClock& clock;
    ConsoleKey& key;
};

// argv as the operating system passed it; returns the exit status.
int runAssembler(const std::vector<std::string>& argv, RunEnvironment& environment);

}  // namespace vortel
