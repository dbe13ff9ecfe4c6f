#include "expr/expression.h"

#include <array>

#include "expr/arithmetic.h"
#include "expr/symbol_reference.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

constexpr std::string_view DIGIT_CHARS = "0123456789abcdef";

bool atEnd(std::string_view text, std::size_t position) { return charAt(text, position) == '\0'; }

// Each byte's index in DIGIT_CHARS after folding, or 16 for none; the same
// answer as indexOfFolded without walking the digits.
constexpr std::array<std::uint8_t, 256> DIGIT_VALUES = [] {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t b = 0; b < 256; ++b) {
        const std::size_t at = DIGIT_CHARS.find(foldLower(static_cast<char>(b)));
        values[b] = static_cast<std::uint8_t>(at == std::string_view::npos ? 16 : at);
    }
    return values;
}();

std::uint32_t digitValue(char c) { return DIGIT_VALUES[static_cast<unsigned char>(c)]; }

bool isDigitOfBase(char c, std::uint32_t base) { return digitValue(c) < base; }

void fail(AssemblyState& state) { state.exprError = true; }

void fail(AssemblyState& state, DiagnosticCode code) {
    state.exprErrorCode = code;
    state.exprError = true;
}

// Steps over the base prefix at `position` and returns the base.
std::uint32_t readBasePrefix(std::string_view text, std::size_t& position) {
    switch (charAt(text, position)) {
        case '$': ++position; return 16;
        case '%': ++position; return 2;
        case '#': ++position; return 8;
        case '0':
            if (charAt(text, position + 1) != 'x') return 10;
            position += 2;
            return 16;
        default: return 10;
    }
}

// A parenthesised group; `position` is just past the "(".
std::uint32_t readGroup(AssemblyState& state, std::string_view text, std::size_t& position) {
    const std::uint32_t value = evaluateExpression(state, text, position);
    if (charAt(text, position) != ')') fail(state);
    if (state.exprRegister) state.exprIndirect = true;
    // An unclosed group steps over what stands there, but never past the end.
    if (!atEnd(text, position)) ++position;
    return value;
}

// A symbol name as a term; returns false when no symbol matches.
bool readSymbol(AssemblyState& state, std::string_view text, std::size_t& position,
                std::uint32_t& value) {
    std::uint32_t index = 0;
    if (findSymbolReference(state, text, position, index) != DIAG_OK) return false;
    const SymbolRecord& record = state.symbols[index];
    value = record.value;
    if (record.kind == SYMBOL_GPR) state.exprRegister = true;
    if (record.kind == SYMBOL_COP0) {
        state.exprRegister = true;
        state.exprCop0 = true;
    }
    return true;
}

// "%hi(" and "%lo(" where a term starts, in any letter case; elsewhere '%'
// stays the binary prefix or the remainder operator.
enum class HalfOperator { None, High, Low };

HalfOperator halfOperatorAt(std::string_view text, std::size_t position) {
    if (charAt(text, position) != '%' || charAt(text, position + 3) != '(') return HalfOperator::None;
    const char first = foldLower(charAt(text, position + 1));
    const char second = foldLower(charAt(text, position + 2));
    if (first == 'h' && second == 'i') return HalfOperator::High;
    if (first == 'l' && second == 'o') return HalfOperator::Low;
    return HalfOperator::None;
}

constexpr std::size_t HALF_OPERATOR_LENGTH = 4;  // "%hi("

// The upper half is carry-adjusted, so that adding the sign-extended lower
// half to it gives the value back.
std::uint32_t applyHalf(HalfOperator half, std::uint32_t value) {
    if (half == HalfOperator::High) return ((value + 0x8000u) >> 16) & 0xFFFFu;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(value & 0xFFFFu)));
}

// %hi(...) or %lo(...); `position` is on the '%'.
std::uint32_t readHalf(AssemblyState& state, std::string_view text, std::size_t& position,
                       HalfOperator half) {
    position += HALF_OPERATOR_LENGTH;
    const std::uint32_t value = readGroup(state, text, position);
    if (state.exprRegister) {
        // Registers have no halves; like other register math, judged once every name is known.
        state.exprIndirect = false;
        if (state.expressionLog != nullptr) state.expressionLog->readAllKnown = true;
        if (state.allKnown) {
            fail(state, DIAG_REGISTER_MATH);
            return 0;
        }
    }
    return applyHalf(half, value);
}

}  // namespace

std::uint32_t parseNumber(AssemblyState& state, std::string_view text, std::size_t& position) {
    const std::uint32_t base = readBasePrefix(text, position);
    if (!isDigitOfBase(charAt(text, position), base)) {
        fail(state, DIAG_NON_DIGIT);
        return 0;
    }
    std::uint64_t value = 0;
    std::size_t at = position;
    for (; at < text.size(); ++at) {
        const std::uint32_t digit = digitValue(text[at]);  // NUL is no digit
        if (digit >= base) break;
        value = value * base + digit;
        if (value > UINT32_MAX) {
            fail(state, DIAG_VALUE_TOO_BIG);
            value &= UINT32_MAX;
        }
    }
    position = at;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t evaluateTerm(AssemblyState& state, std::string_view text, std::size_t& position) {
    bool negate = false;
    bool complement = false;
    std::uint32_t value = 0;
    bool pending = true;
    while (pending && !atEnd(text, position)) {
        const char c = text[position];
        if (c == ' ') {
            ++position;
        } else if (c == '-') {
            negate = !negate;
            ++position;
        } else if (c == '~') {
            complement = !complement;
            ++position;
        } else if (c == '%' && halfOperatorAt(text, position) != HalfOperator::None) {
            value = readHalf(state, text, position, halfOperatorAt(text, position));
            pending = false;
        } else if (c == '#' || c == '$' || c == '%' || (c >= '0' && c <= '9')) {
            value = parseNumber(state, text, position);
            pending = false;
        } else if (c == '(') {
            ++position;
            value = readGroup(state, text, position);
            pending = false;
        } else if (c == ')') {
            fail(state);
            return 0;
        } else {
            if (!readSymbol(state, text, position, value)) {
                fail(state, DIAG_SYMBOL_NOT_DEFINED);
                return 0;
            }
            pending = false;
        }
    }
    if (pending) fail(state);
    if (negate) value = 0u - value;
    if (complement) value = ~value;
    return value;
}

namespace {

// The binary operators after a term whose value is `value`.
std::uint32_t applyOperators(AssemblyState& state, std::string_view text, std::size_t& position,
                             std::uint32_t value) {
    while (!atEnd(text, position)) {
        const char c = text[position];
        if (c == ' ') {
            ++position;
            continue;
        }
        if (c == ',' || c == '(' || c == ')') return value;
        if (!isBinaryOperator(c)) {
            fail(state);
            return 0;
        }
        ++position;
        const std::uint32_t right = evaluateTerm(state, text, position);
        const OperatorResult result = applyBinaryOperator(c, value, right);
        if (result.failed) {
            if (result.code != DIAG_OK) fail(state, result.code);
            else fail(state);
            return 0;
        }
        value = result.value;
        if (state.exprRegister) {
            if (state.expressionLog != nullptr) state.expressionLog->readAllKnown = true;
            if (state.allKnown) {
                fail(state, DIAG_REGISTER_MATH);
                return 0;
            }
        }
    }
    return value;
}

bool startsNumber(char c) { return c == '#' || c == '$' || c == '%' || (c >= '0' && c <= '9'); }

// What evaluateTerm reads as a symbol name when it meets it first.
bool startsName(char c) {
    return c != '\0' && c != ' ' && c != '-' && c != '~' && c != '(' && c != ')' &&
           !startsNumber(c);
}

}  // namespace

std::uint32_t evaluateExpression(AssemblyState& state, std::string_view text,
                                 std::size_t& position) {
    const std::uint32_t value = evaluateTerm(state, text, position);
    return applyOperators(state, text, position, value);
}

std::uint32_t evaluateOperandExpression(AssemblyState& state, std::string_view text,
                                        std::size_t& position) {
    const char c = charAt(text, position);
    if (startsNumber(c) && (c != '%' || halfOperatorAt(text, position) == HalfOperator::None)) {
        const std::uint32_t value = parseNumber(state, text, position);
        return applyOperators(state, text, position, value);
    }
    if (!startsName(c)) return evaluateExpression(state, text, position);
    std::uint32_t value = 0;
    if (!readSymbol(state, text, position, value)) {
        // As in evaluateTerm: the term fails, and the expression goes on from here.
        fail(state, DIAG_SYMBOL_NOT_DEFINED);
        return applyOperators(state, text, position, 0);
    }
    const char next = charAt(text, position);
    if (next == ',' || next == '\0') return value;
    return applyOperators(state, text, position, value);
}

}  // namespace vortel
