#pragma once
// An operand's expression read again term by term, as the evaluator reads it,
// and the places of a statement's operands in its line: what the checks that
// weigh how an expression was written (precedence, the halves of a value)
// work on.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoder/opcode_entry.h"
#include "symbols/assembly_state.h"

namespace vortel {
struct StatementView;
}

namespace vortel::analysis {

struct ChainTerm {
    std::uint32_t value = 0;
    std::string text;       // as written, without the blanks around it
    std::size_t start = 0;  // in the line
};

struct ExpressionChain {
    std::size_t start = 0;
    std::size_t end = 0;
    std::vector<ChainTerm> terms;
    std::vector<char> operators;  // operators[i] joins terms[i] and terms[i + 1]
};

// One expression from `position` up to a ',', '(' or ')' or the end of the
// line; nullopt where a term does not evaluate or an operator is missing.
// Writes the state's evaluation fields: callers keep a SavedEvaluation.
std::optional<ExpressionChain> readExpressionChain(AssemblyState& state, std::string_view line,
                                                   std::size_t& position);

// The first `termCount` terms joined strictly left to right, as the evaluator
// joins them; nullopt where an operator fails (a division by zero).
std::optional<std::uint32_t> leftToRightValue(const ExpressionChain& chain, std::size_t termCount);

// Where the operands start: past the mnemonic at `mnemonic` and the blanks after it.
std::size_t operandsStart(std::string_view line, std::size_t mnemonic);

// Where operand `slot` (from 1, as written) starts, counting the commas that
// stand outside strings and brackets; nullopt when there are fewer operands.
std::optional<std::size_t> operandStart(std::string_view line, std::size_t mnemonic, int slot);

// How the operand parser reads operand `slot` (from 1) of the entry.
OperandReading readingOf(const OpcodeEntry& entry, int slot);

}  // namespace vortel::analysis
