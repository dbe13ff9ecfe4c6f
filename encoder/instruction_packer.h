#pragma once
// Packing one machine instruction: a pure function of the table entry, the
// operands and the location counter.

#include <cstdint>

#include "encoder/opcode_table.h"
#include "encoder/operands.h"
#include "symbols/diagnostics.h"

namespace vortel {

struct PackedWord {
    std::uint32_t word = 0;
    DiagnosticCode code = DIAG_OK;  // nonzero: nothing may be written
};

// Short forms: "rt, (base)" and "rt, value" for loads and stores, and the
// repeated destination of OPF_OMIT_DEST entries. Changes `operands` in place.
void applyShortForms(const OpcodeEntry& entry, OperandList& operands);

// Checks the operand types and packs them into the entry's base opcode. `pc`
// is the address of the instruction itself (branch offsets count from pc + 4).
PackedWord packInstruction(const OpcodeEntry& entry, const OperandList& operands,
                           std::uint32_t pc);

}  // namespace vortel
