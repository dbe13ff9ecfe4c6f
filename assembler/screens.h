#pragma once
// The usage and about screens.

#include <ostream>
#include <string>

#include "platform/console_key.h"

namespace vortel {

void printUsage(std::ostream& out, const std::string& programPath, ConsoleKey& key);
void printAbout(std::ostream& out);

}  // namespace vortel
