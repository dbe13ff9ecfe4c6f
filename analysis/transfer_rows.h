#pragma once
// The rows that move control elsewhere: branches and jumps. The instruction
// after one of them, its delay slot, runs before the transfer takes effect.

#include <cstddef>
#include <string_view>

#include "encoder/opcode_table.h"

namespace vortel::analysis {

// The row of a mnemonic in the joined table; OPCODES.size() when there is none.
constexpr std::size_t entryNamed(std::string_view name) {
    for (std::size_t i = 0; i < OPCODES.size(); ++i)
        if (OPCODES[i].name.substr(0, OPCODES[i].name.size() - 1) == name) return i;
    return OPCODES.size();
}

// Whether the row of OPCODES at `entryIndex` opens a delay slot.
bool opensDelaySlot(std::size_t entryIndex);

}  // namespace vortel::analysis
