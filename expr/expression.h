#pragma once
// Operand expressions: numbers in four bases, symbols and registers, applied
// strictly left to right. Results and failures are reported through the
// expression fields of AssemblyState; a failure sets exprError and the last
// code written to exprErrorCode is the one reported.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "symbols/assembly_state.h"

namespace vortel {

// Reads one expression from `position`, leaving `position` on the character
// that ended it: ',', '(', ')', the end of the text, or where it failed.
// Text beyond the end of the view reads as NUL.
std::uint32_t evaluateExpression(AssemblyState& state, std::string_view text,
                                 std::size_t& position);

// evaluateExpression with the same results, quicker when the first term is a
// plain name or number: the term is read without the prefix loop, and a name
// followed by ',' or the end is the whole operand.
std::uint32_t evaluateOperandExpression(AssemblyState& state, std::string_view text,
                                        std::size_t& position);

// Reads one term with its unary prefixes ('-' and '~').
std::uint32_t evaluateTerm(AssemblyState& state, std::string_view text, std::size_t& position);

// Reads a numeric literal with its base prefix ('$', "0x", '%', '#' or none).
std::uint32_t parseNumber(AssemblyState& state, std::string_view text, std::size_t& position);

}  // namespace vortel
