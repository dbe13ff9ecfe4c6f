#pragma once
// The comma-separated operand list of a statement: expressions, quoted
// strings and the "offset(base)" form.

#include <cstddef>
#include <string_view>

#include "encoder/opcode_entry.h"
#include "encoder/operands.h"
#include "symbols/assembly_state.h"
#include "symbols/diagnostics.h"

namespace vortel {

// Steps over blanks and ':' and returns the position of the next other
// character or of the end of the line.
std::size_t skipDelimiters(std::string_view line, std::size_t position);

using OperandKinds = std::array<OperandKind, MAX_OPERAND_FIELDS>;

// Parses the operands from `position` into `operands`, at most `maxCount`.
// `kinds`, when given, says how each slot's text is read (operands past the
// last field are read as the last field says); without it every operand is an
// expression, string or "(base)". Returns 0, DIAG_UNCERTAIN when all parsed
// but one referred to a symbol not yet known in this pass, or an error code.
DiagnosticCode parseOperands(AssemblyState& state, std::string_view line, std::size_t position,
                             OperandList& operands, int maxCount,
                             const OperandKinds* kinds = nullptr);

}  // namespace vortel
