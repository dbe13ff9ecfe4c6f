/*
 * Re-reads an operand expression as a chain of terms and operators, using the evaluator's own term
 * reader, and folds a prefix of that chain left to right. It also finds where a statement's
 * operands start in its line. readExpressionChain moves the caller's position and resets the
 * state's expression flags, so a caller that needs the evaluation state afterwards must save it
 * around the call. operandStart counts only the commas outside quotes and brackets, and readingOf
 * maps an operand slot to an entry of the operand kind table.
 */
#include "analysis/expression_chain.h"

#include <algorithm>

#include "encoder/operand_parser.h"
#include "expr/arithmetic.h"
#include "expr/expression.h"
#include "symbols/symbol_table.h"

namespace vortel::analysis {

namespace {

// Trims spaces only, not tabs, so an all-blank range gives an empty string.
std::string trimmedText(std::string_view line, std::size_t from, std::size_t to) {
    while (from < to && line[from] == ' ') ++from;
    while (to > from && line[to - 1] == ' ') --to;
    return std::string(line.substr(from, to - from));
}

}  // namespace

std::optional<ExpressionChain> readExpressionChain(AssemblyState& state, std::string_view line,
                                                   std::size_t& position) {
    ExpressionChain chain;
    chain.start = position;
    // As the operand parser does before each operand: a register read before
    // must not make this expression's arithmetic look like register math.
    state.exprRegister = false;
    state.exprIndirect = false;
    state.exprCop0 = false;
    for (;;) {
        const std::size_t termStart = position;
        state.exprError = false;
        const std::uint32_t value = evaluateTerm(state, line, position);
        // exprError is cleared before each term, so only this term's failure can end the chain,
        // and a failed term makes the whole chain nullopt.
        if (state.exprError) return std::nullopt;
        chain.terms.push_back({value, trimmedText(line, termStart, position), termStart});
        while (charAt(line, position) == ' ') ++position;
        const char c = charAt(line, position);
        // Each of these characters closes the chain and leaves position on it; chain.end records
        // that spot for the caller.
        if (c == '\0' || c == ',' || c == '(' || c == ')') break;
        if (!isBinaryOperator(c)) return std::nullopt;
        chain.operators.push_back(c);
        ++position;
    }
    chain.end = position;
    return chain;
}

std::optional<std::uint32_t> leftToRightValue(const ExpressionChain& chain, std::size_t termCount) {
    // A termCount of 1 gives the first term alone; terms 2, 3, 4 joined by '+' and '*' with a
    // termCount of 3 give (2+3)*4 = 20, not 14.
    if (termCount == 0 || termCount > chain.terms.size()) return std::nullopt;
    std::uint32_t value = chain.terms[0].value;
    for (std::size_t i = 0; i + 1 < termCount; ++i) {
        const OperatorResult result =
            applyBinaryOperator(chain.operators[i], value, chain.terms[i + 1].value);
        if (result.failed) return std::nullopt;
        value = result.value;
    }
    return value;
}

std::size_t operandsStart(std::string_view line, std::size_t mnemonic) {
    while (isSymbolChar(charAt(line, mnemonic))) ++mnemonic;
    return skipDelimiters(line, mnemonic);
}

std::optional<std::size_t> operandStart(std::string_view line, std::size_t mnemonic, int slot) {
    std::size_t position = operandsStart(line, mnemonic);
    int depth = 0;
    // position is incremented after each character, so jumping to a closing quote lets the
    // increment step past it.
    for (int at = 1; at < slot; ++position) {
        const char c = charAt(line, position);
        if (c == '\0') return std::nullopt;
        if (c == '"' || c == '\'') {
            const std::size_t close = line.find(c, position + 1);
            if (close == std::string_view::npos) return std::nullopt;
            position = close;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Depth never goes below zero, so a stray ')' does not hide the commas after it.
            depth = std::max(depth - 1, 0);
        } else if (c == ',' && depth == 0) {
            ++at;
        }
    }
    while (charAt(line, position) == ' ') ++position;
    if (position >= line.size()) return std::nullopt;
    return position;
}

OperandReading readingOf(const OpcodeEntry& entry, int slot) {
    // Operands past the last field are read as the last field says.
    const auto field = static_cast<std::size_t>(std::clamp<int>(slot, 1, MAX_OPERAND_FIELDS) - 1);
    // A slot of 0 or below reads as field 1, and a slot past MAX_OPERAND_FIELDS reads as the last
    // field.
    return OPERAND_KINDS[entry.operandKinds[field]].reading;
}

}  // namespace vortel::analysis
