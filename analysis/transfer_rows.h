#pragma once
// The rows that move control elsewhere: branches and jumps. The instruction
// after one of them, its delay slot, runs before the transfer takes effect.

#include <cstddef>

namespace vortel::analysis {

// Whether the row of OPCODES at `entryIndex` opens a delay slot.
bool opensDelaySlot(std::size_t entryIndex);

}  // namespace vortel::analysis
