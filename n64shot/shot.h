#pragma once
// One n64shot run: load the image, run it, and report, check and write what it left.

#include <ostream>

#include "n64shot/shot_options.h"

namespace vortel::emulator {

constexpr int EXIT_STOPPED = 0;
constexpr int EXIT_EXPECTATION_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_NOT_FINISHED = 3;

// Results go to `out`; errors and failed expectations to `err`, each line
// starting with "n64shot: ".
int runShot(const ShotOptions& options, std::ostream& out, std::ostream& err);

} // namespace vortel::emulator
