#pragma once
// One run of the mupen64plus core in the calling process.

#include <filesystem>
#include <span>

#include "n64shot/console_run.h"

namespace vortel::emulator {

// The core cannot be started a second time in the same process, and it
// writes to the process's standard output and error as it likes. An empty
// `rspPlugin` leaves the core's dummy RSP, which runs no microcode.
RunResult runInThisProcess(std::span<const std::uint8_t> image, const RunLimits& limits,
                           const std::filesystem::path& rspPlugin, CoreOutput output);

// The file of the core library this process runs; empty when it cannot be told.
std::filesystem::path coreLibraryPath();

} // namespace vortel::emulator
