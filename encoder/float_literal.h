#pragma once
// Float literals of the float, double and li.s operands: an optional sign,
// digits, then a '.' or an exponent. Converted as a C compiler converts them,
// to the nearest single or double.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "symbols/diagnostics.h"

namespace vortel {

// True when the text at `position` is a sign and digits followed by '.' or an
// exponent letter, so that it can only be meant as a float literal.
bool startsFloatLiteral(std::string_view line, std::size_t position);

// Where the literal at `position` ends (a blank, ',' or the end of the line
// follows it), or npos when it is malformed.
std::size_t floatLiteralEnd(std::string_view line, std::size_t position);

struct FloatBits {
    std::uint64_t bits = 0;
    DiagnosticCode code = DIAG_OK;  // DIAG_FLOAT_OUT_OF_RANGE for an infinite result
};

// IEEE single and double bits of a well-formed literal.
FloatBits singleFromLiteral(std::string_view literal);
FloatBits doubleFromLiteral(std::string_view literal);

// IEEE bits of an integer expression's value read as signed 32 bits.
std::uint32_t singleFromInteger(std::uint32_t value);
std::uint64_t doubleFromInteger(std::uint32_t value);

}  // namespace vortel
