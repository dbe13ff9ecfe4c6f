#include "encoder/operand_parser.h"

#include <algorithm>

#include "expr/expression.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

struct ParserState {
    bool expecting = true;  // an operand may start here
    bool inParen = false;   // an offset was followed by "("
};

// The tests made before every operand, string or expression.
DiagnosticCode checkOperandStart(const ParserState& parser, const OperandList& operands,
                                 int maxCount) {
    if (parser.expecting && operands.count >= maxCount) return DIAG_TOO_MANY_PARAMETERS;
    if (!parser.expecting) return DIAG_UNEXPECTED_CHARACTERS;
    return DIAG_OK;
}

DiagnosticCode parseString(std::string_view line, std::size_t& position, OperandList& operands) {
    const char quote = line[position];
    const std::size_t start = position + 1;
    std::size_t end = start;
    while (charAt(line, end) != '\0' && line[end] != quote) ++end;
    const int index = ++operands.count;
    operands.type[index] = OPERAND_STRING;
    operands.text[index] = static_cast<std::uint16_t>(start);
    operands.value[index] = static_cast<std::uint32_t>(end - start);
    if (charAt(line, end) != quote) return DIAG_UNTERMINATED_STRING;
    position = end + 1;
    return DIAG_OK;
}

std::uint16_t operandType(const AssemblyState& state) {
    if (state.exprIndirect) return OPERAND_INDIRECT;
    if (state.exprRegister && state.exprCop0) return OPERAND_COP0;
    if (state.exprRegister) return OPERAND_REGISTER;
    return OPERAND_NUMBER;
}

DiagnosticCode parseExpression(AssemblyState& state, std::string_view line, std::size_t& position,
                               OperandList& operands, ParserState& parser) {
    state.exprError = false;
    state.exprRegister = false;
    state.exprIndirect = false;
    state.exprCop0 = false;
    state.exprErrorCode = DIAG_COMPLEX_EXPRESSION;
    const bool startedWithParen = line[position] == '(';
    const bool knownBefore = state.lineKnown;
    const std::uint32_t value = evaluateOperandExpression(state, line, position);
    if (knownBefore && !state.lineKnown)
        state.firstUncertainOperand = static_cast<std::uint16_t>(operands.count + 1);
    if (state.exprError) return state.exprErrorCode;
    const int index = ++operands.count;

    if (charAt(line, position) == '(') {
        if (parser.inParen) return DIAG_INDIRECT_SYNTAX;
        parser.inParen = true;
        parser.expecting = true;
    } else {
        if (parser.inParen && !state.exprIndirect) return DIAG_INDIRECT_SYNTAX;
        if (state.exprIndirect) {
            if (!parser.inParen && !startedWithParen) return DIAG_INDIRECT_SYNTAX;
            parser.inParen = false;
        }
    }
    operands.value[index] = value;
    operands.type[index] = operandType(state);
    return DIAG_OK;
}

// Back to the state of a value-initialised list. Only the operands up to the
// count, and the three that the short forms fill in, are ever written, so only
// those can hold anything but zeros.
void clearOperands(OperandList& operands) {
    const auto used = static_cast<std::size_t>(std::clamp<int>(operands.count, 3, MAX_OPERANDS) + 1);
    // Four slots in plain stores: most lists never held more.
    for (std::size_t i = 0; i < 4; ++i) {
        operands.value[i] = 0;
        operands.type[i] = 0;
        operands.text[i] = 0;
    }
    if (used > 4) {
        std::fill_n(operands.value.begin() + 4, used - 4, 0u);
        std::fill_n(operands.type.begin() + 4, used - 4, std::uint16_t{0});
        std::fill_n(operands.text.begin() + 4, used - 4, std::uint16_t{0});
    }
    operands.count = 0;
}

}  // namespace

std::size_t skipDelimiters(std::string_view line, std::size_t position) {
    while (charAt(line, position) == ' ' || charAt(line, position) == ':') ++position;
    return position;
}

DiagnosticCode parseOperands(AssemblyState& state, std::string_view line, std::size_t position,
                             OperandList& operands, int maxCount) {
    clearOperands(operands);
    operands.line = line;
    if (maxCount > MAX_OPERANDS) maxCount = MAX_OPERANDS;
    ParserState parser;
    state.lineKnown = true;
    state.firstUncertainOperand = 0;
    while (charAt(line, position) != '\0') {
        const char c = line[position];
        DiagnosticCode code = DIAG_OK;
        if (c == ' ') {
            ++position;
            continue;
        }
        if (c == ',') {
            if (parser.expecting) return DIAG_PARAMETER_EXPECTED;
            parser.expecting = true;
            ++position;
            continue;
        }
        code = checkOperandStart(parser, operands, maxCount);
        if (code != DIAG_OK) return code;
        parser.expecting = false;
        if (c == '"' || c == '\'')
            code = parseString(line, position, operands);
        else
            code = parseExpression(state, line, position, operands, parser);
        if (code != DIAG_OK) return code;
    }
    if (parser.expecting && operands.count > 0) return DIAG_PARAMETER_EXPECTED;
    return state.lineKnown ? DIAG_OK : DIAG_UNCERTAIN;
}

}  // namespace vortel
