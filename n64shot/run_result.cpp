/*
 * Names stop reasons for messages and reads words, halves and bytes of a finished run's RDRAM.
 */
#include "n64shot/console_run.h"

namespace vortel::emulator {

const char* stopReasonName(StopReason reason) {
    switch (reason) {
    case StopReason::IdleLoop:
        return "idle loop";
    case StopReason::FrameCount:
        return "frame count reached";
    case StopReason::InstructionCount:
        return "instruction count reached";
    case StopReason::WallTime:
        return "time bound reached";
    case StopReason::CoreFailure:
        return "core failure";
    }
    return "?";
}

std::uint32_t RunResult::wordAt(std::uint32_t address) const {
    // Dropping the top three bits maps KSEG0 and KSEG1 onto physical addresses: 0x80000400 and
    // 0xA0000400 both read word 0x100. An address past RDRAM reads as 0.
    const std::uint32_t physical = address & 0x1FFFFFFF;
    if (physical / 4 >= rdram.size())
        return 0;
    return rdram[physical / 4];
}

std::uint16_t RunResult::halfAt(std::uint32_t address) const {
    return static_cast<std::uint16_t>(wordAt(address) >> (16 - 8 * (address & 2)));
}

std::uint8_t RunResult::byteAt(std::uint32_t address) const {
    // Words are big-endian: in 0x11223344, offset 1 shifts by 16 and gives 0x22.
    return static_cast<std::uint8_t>(wordAt(address) >> (24 - 8 * (address & 3)));
}

} // namespace vortel::emulator
