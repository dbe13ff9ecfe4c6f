/*
 * Decides whether an opcode row opens a delay slot: it must be flagged PC-relative or jump-target,
 * or be jalr or jr, whose rows are found by name at compile time.
 */
#include "analysis/transfer_rows.h"

#include "encoder/opcode_table.h"

namespace vortel::analysis {

namespace {

// Jumps through a register carry neither flag.
constexpr std::size_t ENTRY_JALR = entryNamed("jalr");
constexpr std::size_t ENTRY_JR = entryNamed("jr");
// This fails the build if either name is missing from the table, since entryNamed then returns
// OPCODES.size().
static_assert(ENTRY_JALR < OPCODES.size() && ENTRY_JR < OPCODES.size());

}  // namespace

bool opensDelaySlot(std::size_t entryIndex) {
    if (entryIndex >= OPCODES.size()) return false;
    const OpcodeEntry& entry = OPCODES[entryIndex];
    return (entry.flags & (OPF_PC_RELATIVE | OPF_JUMP_TARGET)) != 0 || entryIndex == ENTRY_JALR ||
           entryIndex == ENTRY_JR;
}

}  // namespace vortel::analysis
