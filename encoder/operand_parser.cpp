/*
 * Reads the comma-separated operands of one statement into an OperandList, numbering them from
 * slot 1. parseOperands clears the list and walks the line. Blanks are skipped, and commas set
 * ParserState.expecting again. Each operand start goes to one of three readers: the quoted-string
 * reader, an extension reading picked from the slot's OperandKinds entry, or the expression
 * evaluator. parseExpression also follows the "offset(base)" form through ParserState.inParen, and
 * records in AssemblyState the first operand whose evaluation cleared lineKnown.
 */
#include "encoder/operand_parser.h"

#include <algorithm>
#include <optional>

#include "encoder/extension_registers.h"
#include "encoder/float_literal.h"
#include "expr/expression.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// Lives for one parseOperands call and carries the comma and parenthesis state from one operand to
// the next.
struct ParserState {
    bool expecting = true;  // an operand may start here
    bool inParen = false;   // an offset was followed by "("
};

// The tests made before every operand, string or expression.
DiagnosticCode checkOperandStart(const ParserState& parser, const OperandList& operands,
                                 int maxCount) {
    // Too many operands is only reported when a comma asked for one. Two operands with no comma
    // between them, such as "1 2", give DIAG_UNEXPECTED_CHARACTERS instead.
    if (parser.expecting && operands.count >= maxCount) return DIAG_TOO_MANY_PARAMETERS;
    if (!parser.expecting) return DIAG_UNEXPECTED_CHARACTERS;
    return DIAG_OK;
}

DiagnosticCode parseString(std::string_view line, std::size_t& position, OperandList& operands) {
    const char quote = line[position];
    const std::size_t start = position + 1;
    std::size_t end = start;
    while (charAt(line, end) != '\0' && line[end] != quote) ++end;
    // The slot is filled before the terminator is checked, so an unterminated string still counts
    // as an operand.
    const int index = ++operands.count;
    operands.type[index] = OPERAND_STRING;
    operands.text[index] = static_cast<std::uint16_t>(start);
    operands.value[index] = static_cast<std::uint32_t>(end - start);
    if (charAt(line, end) != quote) return DIAG_UNTERMINATED_STRING;
    // Steps past the closing quote. For `"ab",` at 0: text 1, length 2, position 4.
    position = end + 1;
    return DIAG_OK;
}

std::uint16_t operandType(const AssemblyState& state) {
    // Indirect wins over register, and a COP0 symbol counts only when it was also read as a
    // register.
    if (state.exprIndirect) return OPERAND_INDIRECT;
    if (state.exprRegister && state.exprCop0) return OPERAND_COP0;
    if (state.exprRegister) return OPERAND_REGISTER;
    return OPERAND_NUMBER;
}

DiagnosticCode parseExpression(AssemblyState& state, std::string_view line, std::size_t& position,
                               OperandList& operands, ParserState& parser) {
    // The evaluator only ever sets these flags, so they must start cleared for each operand. The
    // code is the one reported when a failure writes none of its own.
    state.exprError = false;
    state.exprRegister = false;
    state.exprIndirect = false;
    state.exprCop0 = false;
    state.exprErrorCode = DIAG_COMPLEX_EXPRESSION;
    // Marks a bare "(base)" with no offset before it.
    const bool startedWithParen = line[position] == '(';
    const bool knownBefore = state.lineKnown;
    const std::uint32_t value = evaluateOperandExpression(state, line, position);
    // The list count is not yet bumped, so this operand is count + 1. Only the first operand that
    // makes the line uncertain is recorded.
    if (knownBefore && !state.lineKnown)
        state.firstUncertainOperand = static_cast<std::uint16_t>(operands.count + 1);
    if (state.exprError) return state.exprErrorCode;
    const int index = ++operands.count;

    // The expression stopped before "(", so it was an offset. It is stored, and expecting stays
    // true so that the base may follow without a comma.
    if (charAt(line, position) == '(') {
        // A second "(" before the first base was read is rejected.
        if (parser.inParen) return DIAG_INDIRECT_SYNTAX;
        parser.inParen = true;
        parser.expecting = true;
    } else {
        // After "offset(" the next operand must be a parenthesised register. In "8(r1)", the 8
        // stores first, then "(r1)" sets exprIndirect and clears inParen.
        if (parser.inParen && !state.exprIndirect) return DIAG_INDIRECT_SYNTAX;
        if (state.exprIndirect) {
            // A register group nested inside a larger expression is refused unless the operand
            // itself began with "(".
            if (!parser.inParen && !startedWithParen) return DIAG_INDIRECT_SYNTAX;
            parser.inParen = false;
        }
    }
    operands.value[index] = value;
    operands.type[index] = operandType(state);
    return DIAG_OK;
}

// The run of characters that can belong to a register name.
std::size_t nameEnd(std::string_view line, std::size_t position) {
    // Commas and parentheses end the name even where isSymbolChar accepts them.
    while (isSymbolChar(charAt(line, position)) && line[position] != ',' && line[position] != '(' &&
           line[position] != ')')
        ++position;
    return position;
}

void storeOperand(OperandList& operands, std::uint32_t value, std::uint16_t type,
                  std::size_t textStart) {
    // text is recorded for every kind, though stringAt only has meaning for strings and floats.
    const int index = ++operands.count;
    operands.value[index] = value;
    operands.type[index] = type;
    operands.text[index] = static_cast<std::uint16_t>(textStart);
}

// An FPU register slot takes the names f0 to f31 and nothing else.
DiagnosticCode parseFpuRegister(std::string_view line, std::size_t& position,
                                OperandList& operands) {
    const std::size_t end = nameEnd(line, position);
    const auto number = fpuRegisterNumber(line.substr(position, end - position));
    if (!number) return DIAG_FPU_REGISTER_EXPECTED;
    storeOperand(operands, *number, OPERAND_FPU_REGISTER, position);
    position = end;
    return DIAG_OK;
}

// A float literal keeps its text for the directive that converts it; false
// leaves any other value to the expression reader.
bool parseFloatLiteral(std::string_view line, std::size_t& position, OperandList& operands,
                       DiagnosticCode& code) {
    if (!startsFloatLiteral(line, position)) return false;
    const std::size_t end = floatLiteralEnd(line, position);
    // True with an error, so a bad literal is reported rather than handed to the expression
    // reader.
    if (end == std::string_view::npos) {
        code = DIAG_MALFORMED_FLOAT;
        return true;
    }
    // Like a string, the value holds the text's length and is converted later.
    storeOperand(operands, static_cast<std::uint32_t>(end - position), OPERAND_FLOAT, position);
    position = end;
    code = DIAG_OK;
    return true;
}

// How the brackets after a vector register are read, and what their absence means.
enum class ElementStyle { Computational, Lane, Byte };

// How one ElementStyle reads the brackets: the parser for the inside, the code for a bad element,
// and whether brackets are required.
struct ElementReading {
    std::optional<std::uint32_t> (*number)(std::string_view inside);
    DiagnosticCode bad;
    bool required;
};

constexpr ElementReading elementReading(ElementStyle style) {
    switch (style) {
        case ElementStyle::Lane: return {laneElementNumber, DIAG_LANE_EXPECTED, true};
        case ElementStyle::Byte: return {byteElementNumber, DIAG_BAD_BYTE_ELEMENT, false};
        case ElementStyle::Computational: break;
    }
    // Computational also serves as the fallback after the switch.
    return {vectorElementNumber, DIAG_BAD_VECTOR_ELEMENT, false};
}

// A vector register with its element in brackets, all one token since '['
// and ']' are name characters.
DiagnosticCode parseVector(std::string_view line, std::size_t& position, OperandList& operands,
                           ElementStyle style) {
    const std::size_t end = nameEnd(line, position);
    const std::string_view token = line.substr(position, end - position);
    const std::size_t bracket = token.find('[');
    // With no bracket, substr(0, npos) takes the whole token.
    const auto number = vectorRegisterNumber(token.substr(0, bracket));
    if (!number) return DIAG_VECTOR_REGISTER_EXPECTED;
    const ElementReading reading = elementReading(style);
    std::uint32_t element = 0;
    if (bracket != std::string_view::npos) {
        // There must be a closing ']' and room for "[]". For "v3[5]": size 5, bracket 2, inside
        // "5".
        if (token.back() != ']' || token.size() < bracket + 2) return reading.bad;
        const auto found = reading.number(token.substr(bracket + 1, token.size() - bracket - 2));
        if (!found) return reading.bad;
        element = *found;
    } else if (reading.required) {
        return reading.bad;
    }
    // "v3[5]" stores 3 | (5 << 5) = 163. Without brackets the element is 0.
    storeOperand(operands, *number | (element << VECTOR_ELEMENT_SHIFT), OPERAND_VECTOR, position);
    position = end;
    return DIAG_OK;
}

// A register of a name table given by `lookup`; false leaves the operand to
// the expression reader, and the packer checks the number it gives.
template <typename Lookup>
bool parseNamedNumber(std::string_view line, std::size_t& position, OperandList& operands,
                      Lookup lookup) {
    const std::size_t end = nameEnd(line, position);
    const auto number = lookup(line.substr(position, end - position));
    // An unknown name stores nothing and leaves position alone, so the expression reader starts
    // from the same text.
    if (!number) return false;
    storeOperand(operands, *number, OPERAND_NUMBER, position);
    position = end;
    return true;
}

OperandReading readingFor(const OperandKinds* kinds, int index) {
    if (kinds == nullptr) return READ_EXPRESSION;
    // Slot numbers start at 1, and indexes past the last field reuse that field. For example,
    // index 1 reads entry 0.
    const auto slot = static_cast<std::size_t>(std::min<int>(index, MAX_OPERAND_FIELDS) - 1);
    return OPERAND_KINDS[(*kinds)[slot]].reading;
}

// The readings of the extensions; true when the operand was theirs. Kept out
// of line so that the expression path of the loop stays as it was.
[[gnu::noinline]] bool parseSlotOperand(std::string_view line, std::size_t& position,
                                        OperandList& operands, OperandReading reading,
                                        DiagnosticCode& code) {
    switch (reading) {
        case READ_FPU_REGISTER: code = parseFpuRegister(line, position, operands); return true;
        case READ_FPU_CONTROL:
            // The code is set before the lookup because a false return sends the operand on to
            // parseExpression, which replaces it.
            code = DIAG_OK;
            return parseNamedNumber(line, position, operands, fpuControlRegisterNumber);
        case READ_FLOAT: return parseFloatLiteral(line, position, operands, code);
        case READ_VECTOR:
            code = parseVector(line, position, operands, ElementStyle::Computational);
            return true;
        case READ_VECTOR_LANE:
            code = parseVector(line, position, operands, ElementStyle::Lane);
            return true;
        case READ_VECTOR_BYTE:
            code = parseVector(line, position, operands, ElementStyle::Byte);
            return true;
        case READ_VECTOR_CONTROL:
            code = DIAG_OK;
            return parseNamedNumber(line, position, operands, vectorControlRegisterNumber);
        case READ_RSP_COP0:
            code = DIAG_OK;
            return parseNamedNumber(line, position, operands, rspCop0RegisterNumber);
        case READ_EXPRESSION: break;
    }
    return false;
}

// Back to the state of a value-initialised list. Only the operands up to the
// count, and the three that the short forms fill in, are ever written, so only
// those can hold anything but zeros.
void clearOperands(OperandList& operands) {
    // Slots 0 to 3 are cleared even for short lists. For example, count 0 clears 4 slots and count
    // 10 clears 11.
    const auto used = static_cast<std::size_t>(std::clamp<int>(operands.count, 3, MAX_OPERANDS) + 1);
    // Four slots in plain stores: most lists never held more.
    for (std::size_t i = 0; i < 4; ++i) {
        operands.value[i] = 0;
        operands.type[i] = 0;
        operands.text[i] = 0;
    }
    // Fills only the slots past the four plain stores.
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
                             OperandList& operands, int maxCount, const OperandKinds* kinds) {
    clearOperands(operands);
    operands.line = line;
    // Caps maxCount so the indexes stay inside the arrays.
    if (maxCount > MAX_OPERANDS) maxCount = MAX_OPERANDS;
    ParserState parser;
    // Reset per line. The evaluator clears lineKnown when a name is not yet known.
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
            // Rejects a leading comma or two commas in a row.
            if (parser.expecting) return DIAG_PARAMETER_EXPECTED;
            parser.expecting = true;
            ++position;
            continue;
        }
        code = checkOperandStart(parser, operands, maxCount);
        if (code != DIAG_OK) return code;
        // Cleared before reading, so any text after this operand fails unless a comma comes first.
        // The exception is "offset(", where parseExpression sets expecting again.
        parser.expecting = false;
        // Quotes are read as strings whatever the slot's kind. Other operands try the slot's
        // extension reading and fall back to an expression when it declines.
        if (c == '"' || c == '\'')
            code = parseString(line, position, operands);
        else if (const OperandReading reading = readingFor(kinds, operands.count + 1);
                 reading == READ_EXPRESSION ||
                 !parseSlotOperand(line, position, operands, reading, code))
            code = parseExpression(state, line, position, operands, parser);
        if (code != DIAG_OK) return code;
    }
    // A trailing comma is an error, while a line with no operands at all is accepted.
    if (parser.expecting && operands.count > 0) return DIAG_PARAMETER_EXPECTED;
    // DIAG_UNCERTAIN is returned only once every operand has parsed without error.
    return state.lineKnown ? DIAG_OK : DIAG_UNCERTAIN;
}

}  // namespace vortel
