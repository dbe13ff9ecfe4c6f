#pragma once
// Operand expressions: numbers in four bases, symbols and registers, applied
// strictly left to right. Results and failures are reported through the
// expression fields of AssemblyState.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "assembler/assembly_state.h"

namespace vortel {

// Reads one expression from `position`, leaving `position` on the character
// that ended it.
std::uint32_t evaluateExpression(AssemblyState& state, std::string_view text,
                                 std::size_t& position);

}  // namespace vortel
