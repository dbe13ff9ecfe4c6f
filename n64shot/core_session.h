#pragma once
// One run of the mupen64plus core in the calling process.

#include <span>

#include "n64shot/console_run.h"

namespace vortel::emulator {

// The core cannot be started a second time in the same process, and it
// writes to the process's standard output and error as it likes.
RunResult runInThisProcess(std::span<const std::uint8_t> image, const RunLimits& limits,
                           CoreOutput output);

} // namespace vortel::emulator
