#pragma once
// The usage and about screens.

#include <optional>
#include <ostream>
#include <string>

#include "platform/console_key.h"

namespace vortel {

// `terminalColumns` is the width of the terminal the text shows on, if any: the
// two lines of exactly 80 characters rely on an 80-column wrap, so any other
// terminal gets a line end after them; a pipe or a file gets the exact text.
void printUsage(std::ostream& out, const std::string& programPath, ConsoleKey& key,
                std::optional<unsigned> terminalColumns);
void printAbout(std::ostream& out);

}  // namespace vortel
