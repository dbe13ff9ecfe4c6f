#pragma once
// Where things stand in one source line: its label, its statement word and
// which operand slot each of the other tokens fills; and which instruction
// set the line is assembled in.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoder/opcode_entry.h"
#include "lsp/features/requests.h"
#include "lsp/features/source_text.h"

namespace vortel::lsp {

constexpr std::uint32_t NO_SLOT = UINT32_MAX;

struct StatementLayout {
    std::optional<std::size_t> label;  // token indices
    std::optional<std::size_t> word;
    bool preprocessor = false;          // a '#' line: not a statement
    std::uint32_t operandCount = 0;     // slots written after the word
    std::vector<std::uint32_t> slots;   // per token: its slot, or NO_SLOT
    std::vector<bool> inParentheses;    // per token: inside "(...)"
};

StatementLayout layoutOf(std::string_view line, const std::vector<Token>& tokens);

// The commas outside brackets between the statement word and byte `offset`.
std::uint32_t commasBefore(std::string_view line, const std::vector<Token>& tokens,
                           const StatementLayout& layout, std::uint32_t offset);

// The operand kind the token at `index` stands in, for the row `row` its
// statement word names; KIND_NONE outside the operands.
OperandKind kindOfToken(const StatementLayout& layout, std::size_t row, std::size_t index);

// The instruction set line `line` (0-based) of the document is assembled in:
// what the last pass saw there, else the nearest rsp or cpu above it, else
// what the pass saw on the nearest line above.
InstructionSet instructionSetAt(const DocumentRequest& request,
                                const std::vector<std::vector<Token>>& tokens, std::uint32_t line);

// The document's index in the program's files, if it is one of them.
std::optional<std::uint32_t> documentFile(const DocumentRequest& request);

// A token's text.
inline std::string_view tokenText(std::string_view line, const Token& token) {
    return line.substr(token.start, token.end - token.start);
}

// The pieces one after the other (appended: GCC 12 at -O3 misreads
// "literal" + std::string as overlapping copies).
std::string joined(std::initializer_list<std::string_view> pieces);

// "$0000ABCD".
std::string hexWord(std::uint32_t value);

// The LSP position in params ({line, character}), with the byte offset of its column.
struct DocumentPosition {
    std::uint32_t line = 0;
    std::uint32_t offset = 0;  // bytes into the line
};
std::optional<DocumentPosition> positionOf(const DocumentRequest& request);

}  // namespace vortel::lsp
