/*
 * Recognises decimal float literals in a source line, finds where they end, and converts them, or
 * integer values, to IEEE single or double bit patterns. startsFloatLiteral decides whether a
 * float reading applies at all. floatLiteralEnd then bounds the text, and the FromLiteral
 * functions convert exactly that text.
 */
#include "encoder/float_literal.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentLetter(char c) { return c == 'e' || c == 'E'; }

std::size_t skipDigits(std::string_view line, std::size_t position) {
    while (isDigit(charAt(line, position))) ++position;
    return position;
}

std::size_t afterSign(std::string_view line, std::size_t position) {
    return isSign(charAt(line, position)) ? position + 1 : position;
}

bool endsOperand(char c) { return c == '\0' || c == ' ' || c == ','; }

}  // namespace

bool startsFloatLiteral(std::string_view line, std::size_t position) {
    // Examples: "-1.5" is a float because '.' follows the digits. "12" alone is not, because
    // nothing but digits follows.
    const std::size_t digits = afterSign(line, position);
    if (!isDigit(charAt(line, digits))) return false;
    const char next = charAt(line, skipDigits(line, digits));
    return next == '.' || isExponentLetter(next);
}

std::size_t floatLiteralEnd(std::string_view line, std::size_t position) {
    std::size_t at = skipDigits(line, afterSign(line, position));
    // The digits after the point are optional, so "1." is accepted.
    if (charAt(line, at) == '.') at = skipDigits(line, at + 1);
    if (isExponentLetter(charAt(line, at))) {
        const std::size_t digits = afterSign(line, at + 1);
        // An exponent needs at least one digit: "1e" and "1e+" give npos.
        if (!isDigit(charAt(line, digits))) return std::string_view::npos;
        at = skipDigits(line, digits);
    }
    // Trailing characters such as "1.5x" make the literal malformed instead of ending it early.
    return endsOperand(charAt(line, at)) ? at : std::string_view::npos;
}

// strtof and strtod round to nearest in the "C" locale that the program keeps;
// an underflow to a denormal or zero is what a C compiler gives too.
FloatBits singleFromLiteral(std::string_view literal) {
    // The text is copied because strtof needs a null-terminated string, and a string_view need not
    // end in one.
    const std::string text(literal);
    const float value = std::strtof(text.c_str(), nullptr);
    // An overflow comes back as infinity and is reported as out of range, so no infinity is ever
    // encoded.
    if (std::isinf(value)) return {0, DIAG_FLOAT_OUT_OF_RANGE};
    return {std::bit_cast<std::uint32_t>(value), DIAG_OK};
}

FloatBits doubleFromLiteral(std::string_view literal) {
    const std::string text(literal);
    const double value = std::strtod(text.c_str(), nullptr);
    if (std::isinf(value)) return {0, DIAG_FLOAT_OUT_OF_RANGE};
    return {std::bit_cast<std::uint64_t>(value), DIAG_OK};
}

std::uint32_t singleFromInteger(std::uint32_t value) {
    // The value goes through int32 first, so 0xFFFFFFFF becomes -1.0f (bits 0xBF800000) and not
    // 4294967295.0f.
    return std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<std::int32_t>(value)));
}

std::uint64_t doubleFromInteger(std::uint32_t value) {
    return std::bit_cast<std::uint64_t>(static_cast<double>(static_cast<std::int32_t>(value)));
}

}  // namespace vortel
