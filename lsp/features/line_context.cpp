/*
 * Reads one tokenized line into a StatementLayout: a '#' token at column 0 marks a preprocessor
 * line, a name at column 0 is a label, the next name is the statement word, and every later token
 * up to a comment gets the comma-separated slot it falls in. kindOfToken joins that layout with
 * slotKind to give a token its operand kind, and commasBefore counts slots up to a cursor.
 * instructionSetAt trusts what the last analysis recorded for a line and only otherwise scans the
 * text upward for rsp or cpu. The rest turns LSP positions into byte offsets and formats values.
 */
#include "lsp/features/line_context.h"

#include <cstdio>

#include "lsp/features/instruction_forms.h"
#include "symbols/symbol_table.h"

namespace vortel::lsp {

namespace {

// Only the token's first byte is compared, so a token's start must lie inside the line.
bool isPunctuation(std::string_view line, const Token& token, char c) {
    return token.kind == TokenKind::Punctuation && line[token.start] == c;
}

// Only `text` is folded, so `lower` must already be lower case: "RSP" matches "rsp".
bool equalsFolded(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (foldLower(text[i]) != lower[i]) return false;
    return true;
}

}  // namespace

StatementLayout layoutOf(std::string_view line, const std::vector<Token>& tokens) {
    StatementLayout layout;
    // One entry per token so indices match; label, word and comment tokens keep NO_SLOT.
    layout.slots.assign(tokens.size(), NO_SLOT);
    layout.inParentheses.assign(tokens.size(), false);
    std::size_t at = 0;
    // A label only at column 0; a line whose first name is indented takes that name as the
    // statement word.
    if (!tokens.empty() && tokens[0].start == 0) {
        if (isPunctuation(line, tokens[0], '#')) {
            layout.preprocessor = true;
            return layout;
        }
        if (tokens[0].kind == TokenKind::Name) {
            layout.label = 0;
            at = 1;
            // The colon after a label is optional.
            if (at < tokens.size() && isPunctuation(line, tokens[at], ':') &&
                tokens[at].start == tokens[0].end)
                ++at;
        }
    }
    // No word: the layout carries at most a label, with operandCount 0.
    if (at >= tokens.size() || tokens[at].kind != TokenKind::Name) return layout;
    layout.word = at;
    std::uint32_t slot = 0;
    int parentheses = 0;
    int brackets = 0;
    bool any = false;
    for (std::size_t i = at + 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        // A comment ends the operands; its tokens and any after it stay NO_SLOT.
        if (token.kind == TokenKind::Comment) break;
        any = true;
        // Commas inside "(...)" or "[...]" do not split slots, and a stray closer never takes a
        // depth below zero.
        if (isPunctuation(line, token, ',') && parentheses == 0 && brackets == 0) {
            ++slot;
            continue;
        }
        if (isPunctuation(line, token, '(')) ++parentheses;
        if (isPunctuation(line, token, ')') && parentheses > 0) --parentheses;
        if (isPunctuation(line, token, '[')) ++brackets;
        if (isPunctuation(line, token, ']') && brackets > 0) --brackets;
        layout.slots[i] = slot;
        // Depth is updated first, so "(" counts as inside and ")" does not: in "lw t0, 4(sp)", t0
        // is slot 0, "4" slot 1 outside, "(" and "sp" slot 1 inside, ")" slot 1 outside, and
        // operandCount is 2.
        layout.inParentheses[i] = parentheses > 0;
    }
    // A trailing comma opens a slot: "add t0," gives 2.
    layout.operandCount = any ? slot + 1 : 0;
    return layout;
}

std::uint32_t commasBefore(std::string_view line, const std::vector<Token>& tokens,
                           const StatementLayout& layout, std::uint32_t offset) {
    if (!layout.word) return 0;
    std::uint32_t commas = 0;
    int depth = 0;
    // Stops at the first token starting at or past `offset`, so a comma at the cursor itself is
    // not counted; here both bracket kinds share one depth.
    for (std::size_t i = *layout.word + 1; i < tokens.size() && tokens[i].start < offset; ++i) {
        const Token& token = tokens[i];
        if (token.kind == TokenKind::Comment) break;
        if (isPunctuation(line, token, '(') || isPunctuation(line, token, '[')) ++depth;
        if ((isPunctuation(line, token, ')') || isPunctuation(line, token, ']')) && depth > 0)
            --depth;
        if (isPunctuation(line, token, ',') && depth == 0) ++commas;
    }
    return commas;
}

OperandKind kindOfToken(const StatementLayout& layout, std::size_t row, std::size_t index) {
    // An index past the tokens, or a label, word or comment token, has no kind.
    if (index >= layout.slots.size() || layout.slots[index] == NO_SLOT) return KIND_NONE;
    return slotKind(row, layout.operandCount, layout.slots[index], layout.inParentheses[index]);
}

std::optional<std::uint32_t> documentFile(const DocumentRequest& request) {
    if (request.program == nullptr) return std::nullopt;
    return request.program->fileIndex(request.path);
}

InstructionSet instructionSetAt(const DocumentRequest& request,
                                const std::vector<std::vector<Token>>& tokens,
                                std::uint32_t line) {
    const auto file = documentFile(request);
    auto setSeenAt = [&](std::uint32_t at) -> std::optional<InstructionSet> {
        if (!file) return std::nullopt;
        // linesAt counts lines from 1; the first fact's set is taken.
        const auto facts = request.program->linesAt(*file, at + 1);
        if (facts.empty()) return std::nullopt;
        return facts.front()->set;
    };
    if (const auto seen = setSeenAt(line)) return *seen;
    // Scans upward from the line above, never past the tokenized lines; on each line an rsp or cpu
    // word wins over that line's recorded set, and Cpu is the answer when nothing is found.
    for (std::uint32_t at = std::min<std::uint32_t>(line, static_cast<std::uint32_t>(tokens.size()));
         at-- > 0;) {
        const std::string_view text = request.text.line(at);
        const StatementLayout layout = layoutOf(text, tokens[at]);
        if (layout.word) {
            const std::string_view word = tokenText(text, tokens[at][*layout.word]);
            if (equalsFolded(word, "rsp")) return InstructionSet::Rsp;
            if (equalsFolded(word, "cpu")) return InstructionSet::Cpu;
        }
        if (const auto seen = setSeenAt(at)) return *seen;
    }
    return InstructionSet::Cpu;
}

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}

std::string hexWord(std::uint32_t value) {
    char text[16];
    // A "$" and eight upper-case hex digits, so 255 gives "$000000FF"; the result always fits the
    // 16-byte buffer.
    std::snprintf(text, sizeof text, "$%08X", value);
    return text;
}

std::optional<DocumentPosition> positionOf(const DocumentRequest& request) {
    const Json& params = request.params;
    // A malformed or absent position gives nullopt rather than an error.
    if (!params.is_object() || !params.contains("position")) return std::nullopt;
    const Json& position = params["position"];
    if (!position.is_object() || !position.contains("line") || !position.contains("character") ||
        !position["line"].is_number_unsigned() || !position["character"].is_number_unsigned())
        return std::nullopt;
    const auto line = position["line"].get<std::uint64_t>();
    // A line past the document's end gives nullopt; the character is clamped to 32 bits before it
    // is turned into a byte offset within the line.
    if (line >= request.text.lineCount()) return std::nullopt;
    const auto character = position["character"].get<std::uint64_t>();
    DocumentPosition at;
    at.line = static_cast<std::uint32_t>(line);
    at.offset = byteOffsetOfColumn(request.text.line(at.line),
                                   static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                       character, UINT32_MAX)));
    return at;
}

}  // namespace vortel::lsp
