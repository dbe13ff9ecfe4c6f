#pragma once
// Boots an N64 ROM image in the mupen64plus core, one instruction at a time,
// and keeps what the program left behind: RDRAM, the CPU registers and the
// video interface.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vortel::emulator {

// The boot area as the CPU sees it: the RSP's data memory, uncached.
constexpr std::uint32_t BOOT_AREA_START = 0xA4000000;
constexpr std::uint32_t BOOT_AREA_END = 0xA4001000;
// The console without its memory expansion.
constexpr std::uint32_t RDRAM_BYTES = 0x400000;
constexpr std::size_t VI_REGISTER_COUNT = 14;
constexpr std::size_t GPR_COUNT = 32;

// Zero leaves a count unlimited; the wall time always bounds the run.
// Instructions are the program's, as RunResult::instructions counts them.
struct RunLimits {
    std::uint64_t maxInstructions = 0;
    std::uint64_t maxFrames = 0;
    std::chrono::milliseconds maxWallTime{60'000};
};

// What the core and the libraries it loads print while it runs.
enum class CoreOutput {
    // Kept from the terminal; shown only when the core fails.
    HeldBack,
    // Passed through, with every message the core sends.
    Shown,
};

enum class StopReason {
    // The CPU reached a branch or jump to itself: the program is done.
    IdleLoop,
    FrameCount,
    InstructionCount,
    WallTime,
    // The core refused the image or failed to run it; see RunResult::failure.
    CoreFailure,
};

const char* stopReasonName(StopReason reason);

struct CpuRegisters {
    std::array<std::uint64_t, GPR_COUNT> gpr{};
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
};

struct RunResult {
    StopReason reason = StopReason::CoreFailure;
    std::string failure;
    // The instruction that would have run next.
    std::uint32_t finalPc = 0;
    // Instructions the program has run, counted from the first one at the entry
    // address of the image's header; the boot code before it is not counted.
    std::uint64_t instructions = 0;
    // Vertical interrupts.
    std::uint64_t frames = 0;
    // Set once an instruction outside the boot area ran.
    bool leftBootArea = false;
    std::uint32_t firstPcOutsideBootArea = 0;
    std::chrono::milliseconds wallTime{0};
    CpuRegisters registers;
    // RDRAM as 32-bit console words, most significant byte first in address order.
    std::vector<std::uint32_t> rdram;
    std::array<std::uint32_t, VI_REGISTER_COUNT> vi{};

    // `address` may be physical or a KSEG0/KSEG1 address; RDRAM only.
    std::uint32_t wordAt(std::uint32_t address) const;
    std::uint16_t halfAt(std::uint32_t address) const;
    std::uint8_t byteAt(std::uint32_t address) const;
};

// Runs `image` (native byte order) until the program idles or a limit is hit.
// The core runs in a child process, which is killed if it overstays the wall
// time by much; a crash there comes back as a CoreFailure. `rspPlugin` is the
// RSP plugin's library; empty, the core's dummy RSP runs no microcode.
RunResult runImage(std::span<const std::uint8_t> image, const RunLimits& limits,
                   const std::filesystem::path& rspPlugin,
                   CoreOutput output = CoreOutput::HeldBack);

} // namespace vortel::emulator
