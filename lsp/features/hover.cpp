// What the word under the cursor is: a name with its value and its place, a
// mnemonic or directive with its forms, a macro call with what it became, a
// number in every base, a register with its other names.

#include <algorithm>
#include <filesystem>

#include "analysis/transfer_rows.h"
#include "encoder/opcode_table.h"
#include "lsp/features/instruction_forms.h"
#include "lsp/features/line_context.h"
#include "lsp/features/requests.h"

namespace vortel::lsp {

namespace {

struct Pointed {
    // The request the hover answers; its program, when present, supplies the facts about symbols
    // and macros.
    const DocumentRequest& request;
    std::string_view line;
    // Zero-based, as the client sends it; program line facts are asked for with lineIndex + 1.
    std::uint32_t lineIndex = 0;
    const std::vector<Token>& tokens;
    // When a '#' stands directly before a number, hover moves this to the number token.
    std::size_t index = 0;  // the token pointed at
    std::uint32_t offset = 0;  // the cursor's byte in the line
    // The line's statement structure from layoutOf: which token is the statement word, and whether
    // it is a preprocessor line.
    const StatementLayout& layout;
    // The instruction set in force at this line, so the same word can resolve to a different
    // opcode row in RSP mode.
    InstructionSet set = InstructionSet::Cpu;
};

// LSP positions count UTF-16 code units, so each byte offset becomes the UTF-16 length of the
// line's prefix up to it; a two-byte UTF-8 character before the word counts as one unit.
Json rangeOf(std::uint32_t line, std::string_view text, std::uint32_t start, std::uint32_t end) {
    return {{"start", {{"line", line}, {"character", utf16Length(text.substr(0, start))}}},
            {"end", {{"line", line}, {"character", utf16Length(text.substr(0, end))}}}};
}

// The shape of an LSP Hover result: markdown contents and the range the client highlights.
Json answer(const std::string& markdown, const Json& range) {
    return {{"contents", {{"kind", "markdown"}, {"value", markdown}}}, {"range", range}};
}

// Most significant bit first; the do-while gives "0" for zero instead of an empty string. For 5
// the loop yields 1, 0, 1 and returns "101".
std::string binaryOf(std::uint32_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + (value & 1)));
        value >>= 1;
    } while (value != 0);
    return digits;
}

// Three bits per digit, most significant first, "0" for zero: 8 gives "10" and 511 gives "777".
std::string octalOf(std::uint32_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + (value & 7)));
        value >>= 3;
    } while (value != 0);
    return digits;
}

// A value as hex and decimal, the signed reading beside when it differs.
std::string valueText(std::uint32_t value) {
    std::string text = joined({"`", hexWord(value), "` = "});
    text.append(std::to_string(value));
    // For 0xFFFFFFFF this adds 4294967295 and then "(-1 signed)"; values below 0x80000000 read the
    // same both ways, so no signed part is added.
    const auto asSigned = static_cast<std::int32_t>(value);
    if (asSigned < 0) text.append(" (").append(std::to_string(asSigned)).append(" signed)");
    return text;
}

// The file's own name; the stream may name it by a whole path.
std::string fileName(const analysis::ProgramFacts& facts, std::uint32_t file) {
    // An index beyond the file list gives "?" rather than failing.
    if (file >= facts.files.size()) return "?";
    return std::filesystem::path(facts.files[file]).filename().string();
}

std::string registerText(const RegisterName& reg) {
    std::string text(registerFileName(reg.file));
    text.append(" ").append(std::to_string(reg.number));
    const std::vector<std::string> names = namesOfRegister(reg);
    // The first name follows a colon and the others are joined by " = ", so a register with names
    // a and b ends in ": `a` = `b`"; a register with no known names shows only its file and
    // number.
    for (std::size_t i = 0; i < names.size(); ++i)
        text.append(i == 0 ? ": " : " = ").append(joined({"`", names[i], "`"}));
    return text;
}

// `written`: the name as the line under the cursor spells it (the table keeps it folded).
std::string symbolMarkdown(const analysis::ProgramFacts& facts,
                           const analysis::SymbolFact& symbol, std::string_view written) {
    std::string text = joined({"**", written, "** — "});
    switch (symbol.origin) {
        case analysis::SymbolOrigin::Label: text.append("label"); break;
        case analysis::SymbolOrigin::Equ: text.append("equ constant"); break;
        case analysis::SymbolOrigin::Equne: text.append("equne constant"); break;
        case analysis::SymbolOrigin::Equr: text.append("register alias (equr)"); break;
    }
    text.append("\n\n");
    // An unsettled symbol shows no value, even when its kind is a register.
    if (!symbol.known) {
        text.append("Value: not known (the passes never settled it)");
    } else if (symbol.kind == SYMBOL_GPR || symbol.kind == SYMBOL_COP0) {
        // The symbol's value is used as the register's number, so the alias is shown as that
        // register with all its names.
        const RegisterFile file =
            symbol.kind == SYMBOL_GPR ? RegisterFile::General : RegisterFile::Cop0;
        text.append("Names ").append(registerText({file, symbol.value}));
    } else {
        text.append("Value: ").append(valueText(symbol.value));
    }
    // The line is printed as the symbol fact stores it.
    text.append("\n\nDefined in `").append(fileName(facts, symbol.file));
    text.append("`, line ").append(std::to_string(symbol.line));
    return text;
}

std::string formsBlock(std::string_view word, const std::vector<OperandForm>& forms) {
    // Fenced with the vortel language tag; one form per line, each beginning with the word.
    std::string text = "```vortel\n";
    for (const OperandForm& form : forms) text.append(formText(word, form)).append("\n");
    return text.append("```");
}

std::string rowMarkdown(const RowMatch& match, InstructionSet set) {
    const std::string_view word = rowWord(match.row);
    const OpcodeEntry& entry = OPCODES[match.row];
    const bool rspRow = (entry.flags & OPF_RSP) != 0;
    std::string text = joined({"**", word, "** — "});
    // Directive rows are told apart first, so a directive is never called an RSP instruction.
    if (isDirectiveRow(match.row)) text.append("directive");
    else if (rspRow) text.append("RSP instruction");
    else text.append("instruction");
    // Marks the mode the line is in, which may differ from the row's own kind.
    if (set == InstructionSet::Rsp) text.append(" (RSP mode)");
    text.append("\n\n").append(formsBlock(word, operandForms(match.row)));
    // Only words found in the directive table have a summary; for other rows the view is empty and
    // nothing is added.
    if (const std::string_view summary = directiveSummary(word); !summary.empty())
        text.append("\n\n").append(summary);
    if (analysis::opensDelaySlot(match.row))
        text.append("\n\nHas a delay slot: the instruction after it runs before the transfer.");
    if ((entry.flags & OPF_EXTENSION) != 0)
        text.append("\n\nAn extension beyond the base language.");
    // Set by the lookup when the word names a row the RSP does not take; the hover still describes
    // the row.
    if (match.notOnSet) text.append("\n\nNot accepted in RSP mode.");
    return text;
}

std::string assignmentMarkdown(std::string_view word) {
    // The heading uses the folded word, and the form then reads "name equ value" for equ, with the
    // line's label written as "name".
    std::string name = foldedName(word);
    std::string text = joined({"**", name, "** — assignment\n\n```vortel\nname "});
    text.append(formText(name, assignmentForm(name))).append("\n```\n\n");
    return text.append(directiveSummary(name));
}

// The macro whose name covers byte `offset` of the line: a call the sweep
// recorded there, else a macro name inside the token.
const analysis::MacroFact* macroAt(const Pointed& at, std::uint32_t& start, std::uint32_t& end) {
    const ProgramView* program = at.request.program;
    if (program == nullptr) return nullptr;
    const auto& facts = program->facts();
    const Token& token = at.tokens[at.index];
    const std::string_view text = tokenText(at.line, token);
    const analysis::MacroFact* best = nullptr;
    for (const analysis::MacroFact& macro : facts.macros) {
        // An empty name would be found at every position of the token.
        if (macro.name.empty()) continue;
        for (std::size_t found = text.find(macro.name); found != std::string_view::npos;
             found = text.find(macro.name, found + 1)) {
            // Offsets count from the line's start, like at.offset; to is one past the name's end,
            // so a cursor just after the name still counts as on it.
            const auto from = static_cast<std::uint32_t>(token.start + found);
            const auto to = static_cast<std::uint32_t>(from + macro.name.size());
            if (at.offset < from || at.offset > to) continue;
            // Of several macros covering the cursor the longest name wins: with FOO and FOOBAR and
            // the cursor in the token FOOBAR, FOOBAR is chosen. start and end are written only for
            // the winner, so they keep the caller's values when null is returned.
            if (best == nullptr || macro.name.size() > best->name.size()) {
                best = &macro;
                start = from;
                end = to;
            }
            // Only the first occurrence of a macro that covers the cursor is taken.
            break;
        }
    }
    return best;
}

std::string macroMarkdown(const Pointed& at, const analysis::MacroFact& macro) {
    // Callers reach this only after macroAt found the macro, which needs a program.
    const ProgramView& program = *at.request.program;
    std::string signature = macro.name;
    // A macro without a list shows its bare name; one with a list shows "NAME(a, b)", and "NAME()"
    // when the list is empty.
    if (macro.hasParameterList) {
        signature.append("(");
        for (std::size_t i = 0; i < macro.parameters.size(); ++i)
            signature.append(i == 0 ? "" : ", ").append(macro.parameters[i]);
        signature.append(")");
    }
    std::string text = joined({"**", signature, "** — macro\n\n```vortel\n#define ", signature});
    if (!macro.body.empty()) text.append(" ").append(macro.body);
    text.append("\n```\n\nDefined in `").append(fileName(program.facts(), macro.file));
    text.append("`, line ").append(std::to_string(macro.line));
    const auto file = documentFile(at.request);
    // Without a file for the document the expansion cannot be looked up, so only the definition is
    // shown.
    if (!file) return text;
    std::string expansion;
    // Line facts count from one; the facts marked as expansion are what the macro call on this
    // line produced.
    for (const analysis::LineFact* line : program.linesAt(*file, at.lineIndex + 1))
        if (line->inExpansion) expansion.append(program.facts().textOf(*line)).append("\n");
    if (!expansion.empty()) text.append(joined({"\n\nThis line expands to:\n\n```vortel\n", expansion, "```"}));
    return text;
}

// The digits of a number token in the base its prefix names; `octal` when a
// '#' stands before it.
struct NumberValue {
    // The digits read, reduced to their low 32 bits.
    std::uint32_t value = 0;
    // Set when the value went past 32 bits at some digit.
    bool tooBig = false;
    // True once at least one digit was read; "$" or "0x" alone stays invalid.
    bool valid = false;
};

NumberValue parseNumberText(std::string_view text, bool octal) {
    std::uint32_t base = 10;
    std::size_t at = 0;
    // The '#' flag wins over any prefix in the text; the hex prefix is only a lowercase "0x".
    if (octal) base = 8;
    else if (!text.empty() && text[0] == '$') base = 16, at = 1;
    else if (!text.empty() && text[0] == '%') base = 2, at = 1;
    else if (text.size() > 1 && text[0] == '0' && text[1] == 'x') base = 16, at = 2;
    NumberValue number;
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        // OR with 0x20 folds ASCII capitals to lower case, so "$1F" and "$1f" both read 31; any
        // other character keeps digit 16, which no base accepts.
        const char c = static_cast<char>(text[at] | 0x20);
        std::uint32_t digit = 16;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        // Reading stops at the first character outside the base and ignores the rest: "%102" gives
        // 2, and "19" read as octal gives 1.
        if (digit >= base) break;
        number.valid = true;
        value = value * base + digit;
        // Masking after each digit keeps the 64-bit sum from overflowing, since a value under 2^32
        // times 16 plus 15 still fits; decimal 4294967296 ends as 0 with tooBig set.
        if (value > UINT32_MAX) {
            number.tooBig = true;
            value &= UINT32_MAX;
        }
    }
    number.value = static_cast<std::uint32_t>(value);
    return number;
}

Json numberHover(const Pointed& at) {
    const Token& token = at.tokens[at.index];
    std::uint32_t start = token.start;
    // '#' reads the digits after it as octal.
    const bool octal = at.index > 0 && at.tokens[at.index - 1].kind == TokenKind::Punctuation &&
                       at.tokens[at.index - 1].end == token.start &&
                       at.line[at.tokens[at.index - 1].start] == '#';
    // The highlighted range and the bold text then include the '#'.
    if (octal) start = at.tokens[at.index - 1].start;
    const NumberValue number = parseNumberText(tokenText(at.line, token), octal);
    // A token with no digit in its base, such as "0x", gets no hover.
    if (!number.valid) return nullptr;
    const std::uint32_t value = number.value;
    std::string text = joined({"**", at.line.substr(start, token.end - start), "**"});
    text.append("\n\n- hex `").append(hexWord(value)).append("`");
    text.append("\n- decimal ").append(std::to_string(value));
    if (static_cast<std::int32_t>(value) < 0)
        text.append(" (").append(std::to_string(static_cast<std::int32_t>(value))).append(" signed)");
    text.append("\n- binary `%").append(binaryOf(value)).append("`");
    text.append("\n- octal `#").append(octalOf(value)).append("`");
    if (number.tooBig) text.append("\n\nToo big for 32 bits: the upper bits are dropped.");
    return answer(text, rangeOf(at.lineIndex, at.line, start, token.end));
}

Json nameHover(const Pointed& at) {
    const Token& token = at.tokens[at.index];
    const std::string_view word = tokenText(at.line, token);
    const Json range = rangeOf(at.lineIndex, at.line, token.start, token.end);
    std::uint32_t macroStart = 0;
    std::uint32_t macroEnd = 0;
    // Macro names are searched before anything else and anywhere in the token, so they are found
    // on preprocessor lines and inside longer words; the range then covers the macro name, not the
    // whole token.
    if (const analysis::MacroFact* macro = macroAt(at, macroStart, macroEnd))
        return answer(macroMarkdown(at, *macro),
                      rangeOf(at.lineIndex, at.line, macroStart, macroEnd));
    // Past macros, a preprocessor line has nothing to show.
    if (at.layout.preprocessor) return nullptr;
    std::optional<RowMatch> row;
    // The statement word is looked up even when the cursor is on an operand, because its row
    // decides each operand slot's kind.
    if (at.layout.word) row = rowOfWord(tokenText(at.line, at.tokens[*at.layout.word]), at.set);
    if (at.layout.word && *at.layout.word == at.index) {
        // Assignment words are checked before opcode rows, so equ, equne and equr get the
        // assignment text.
        if (isAssignmentWord(word)) return answer(assignmentMarkdown(word), range);
        if (row) return answer(rowMarkdown(*row, at.set), range);
    }
    // With no recognised statement word the kind is KIND_NONE, and only program symbols and the
    // general register lookup remain.
    const OperandKind kind = row ? kindOfToken(at.layout, row->row, at.index) : KIND_NONE;
    // Register names of a slot's own file win there over the program's names.
    if (slotWantsFpu(kind) || slotWantsVector(kind)) {
        if (const auto reg = registerInSlot(word, kind))
            return answer(joined({"**", word, "** — ", registerText(*reg)}), range);
    }
    if (at.request.program != nullptr) {
        if (const analysis::SymbolFact* symbol = at.request.program->symbol(word))
            return answer(symbolMarkdown(at.request.program->facts(), *symbol, word), range);
    }
    // Outside FPU and vector slots a program symbol of the same name is preferred; the register
    // lookup by name comes last.
    if (const auto reg = registerInSlot(word, kind))
        return answer(joined({"**", word, "** — ", registerText(*reg)}), range);
    return nullptr;
}

}  // namespace

Json hover(const DocumentRequest& request) {
    const auto position = positionOf(request);
    // Each failing step yields null, which LSP reads as no hover.
    if (!position) return nullptr;
    const std::vector<std::vector<Token>>& tokens = tokenizeText(request.text);
    if (position->line >= tokens.size()) return nullptr;
    const std::vector<Token>& lineTokens = tokens[position->line];
    const Token* token = tokenAt(lineTokens, position->offset);
    if (token == nullptr) return nullptr;
    const std::string_view line = request.text.line(position->line);
    std::size_t index = static_cast<std::size_t>(token - lineTokens.data());
    // The '#' of an octal number stands for the number.
    if (token->kind == TokenKind::Punctuation && line[token->start] == '#' &&
        index + 1 < lineTokens.size() && lineTokens[index + 1].kind == TokenKind::Number &&
        lineTokens[index + 1].start == token->end)
        ++index;
    // The layout and the instruction set are worked out once here and passed on through Pointed.
    const StatementLayout layout = layoutOf(line, lineTokens);
    const Pointed at{request, line, position->line, lineTokens, index, position->offset, layout,
                     instructionSetAt(request, tokens, position->line)};
    // Only number and name tokens have hovers; any other token kind gives null.
    switch (lineTokens[index].kind) {
        case TokenKind::Number: return numberHover(at);
        case TokenKind::Name: return nameHover(at);
        default: return nullptr;
    }
}

}  // namespace vortel::lsp
