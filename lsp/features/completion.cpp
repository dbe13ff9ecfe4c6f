// Words to write where the cursor stands: mnemonics and directives where a
// statement starts, registers and the program's names among the operands;
// and the forms of the statement being written.

#include "lsp/features/instruction_forms.h"
#include "lsp/features/line_context.h"
#include "lsp/features/requests.h"
#include "symbols/symbol_table.h"

namespace vortel::lsp {

namespace {

// LSP's CompletionItemKind.
constexpr int ITEM_FUNCTION = 3;
constexpr int ITEM_VARIABLE = 6;
constexpr int ITEM_KEYWORD = 14;
constexpr int ITEM_ENUM_MEMBER = 20;
constexpr int ITEM_CONSTANT = 21;

// '.' and '@' count as word characters, so the prefix before the cursor reaches back over them
// too.
bool isWordPart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.' || c == '@';
}

// Case-insensitive through foldLower; an empty prefix matches every label.
bool startsWithFolded(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (foldLower(text[i]) != foldLower(prefix[i])) return false;
    return true;
}

// Every source of words adds through add, so each entry is filtered by the typed prefix in one
// place.
struct Items {
    std::string_view prefix;
    Json list = Json::array();

    void add(std::string_view label, int kind, const std::string& detail) {
        if (!startsWithFolded(label, prefix)) return;
        Json item = {{"label", std::string(label)}, {"kind", kind}};
        if (!detail.empty()) item["detail"] = detail;
        list.push_back(std::move(item));
    }
};

// Joins the forms with " | ": two forms give "form1 | form2".
std::string formsDetail(std::string_view word, const std::vector<OperandForm>& forms) {
    std::string detail;
    for (const OperandForm& form : forms)
        detail.append(detail.empty() ? "" : " | ").append(formText(word, form));
    return detail;
}

std::string macroDetail(const analysis::MacroFact& macro) {
    std::string detail = joined({"#define ", macro.name});
    if (macro.hasParameterList) {
        detail.append("(");
        for (std::size_t i = 0; i < macro.parameters.size(); ++i)
            detail.append(i == 0 ? "" : ", ").append(macro.parameters[i]);
        detail.append(")");
    }
    return detail;
}

// Assignment words are offered only on a line that has a label.
void addStatementWords(Items& items, InstructionSet set, bool labelled) {
    for (const std::size_t row : rowsOfSet(set))
        items.add(rowWord(row), ITEM_KEYWORD, formsDetail(rowWord(row), operandForms(row)));
    if (labelled)
        for (const std::string_view word : assignmentWords())
            items.add(word, ITEM_KEYWORD, formText(word, assignmentForm(word)));
}

void addProgramNames(Items& items, const ProgramView* program) {
    if (program == nullptr) return;
    for (const analysis::SymbolFact& symbol : program->facts().symbols) {
        std::string detail;
        int kind = ITEM_VARIABLE;
        switch (symbol.origin) {
            case analysis::SymbolOrigin::Label: detail = "label"; break;
            case analysis::SymbolOrigin::Equ: detail = "equ"; kind = ITEM_CONSTANT; break;
            case analysis::SymbolOrigin::Equne: detail = "equne"; kind = ITEM_CONSTANT; break;
            case analysis::SymbolOrigin::Equr: detail = "equr"; kind = ITEM_ENUM_MEMBER; break;
        }
        // Equr names get no value in their detail; the others show their value in hex, or "(not
        // known)" when it cannot be computed.
        if (symbol.origin != analysis::SymbolOrigin::Equr)
            detail.append(" ").append(symbol.known ? hexWord(symbol.value) : "(not known)");
        items.add(symbol.name, kind, detail);
    }
}

void addMacros(Items& items, const ProgramView* program) {
    if (program == nullptr) return;
    for (const analysis::MacroFact& macro : program->facts().macros)
        items.add(macro.name, ITEM_FUNCTION, macroDetail(macro));
}

void addRegisters(Items& items, OperandKind kind) {
    // Vector slots offer v0 to v31, FPU slots f0 to f31; any other kind, KIND_NONE included,
    // offers the built-in registers.
    if (slotWantsVector(kind)) {
        for (std::uint32_t n = 0; n < 32; ++n)
            items.add(joined({"v", std::to_string(n)}), ITEM_ENUM_MEMBER, "vector register");
        return;
    }
    // The bound test keeps KIND_NONE and other out-of-range kinds from indexing OPERAND_KINDS.
    if (kind < KIND_COUNT && OPERAND_KINDS[kind].reading == READ_FPU_REGISTER) {
        for (std::uint32_t n = 0; n < 32; ++n)
            items.add(joined({"f", std::to_string(n)}), ITEM_ENUM_MEMBER, "FPU register");
        return;
    }
    for (const BuiltinRegister& reg : builtinRegisters())
        items.add(reg.name, ITEM_ENUM_MEMBER,
                  joined({registerFileName(reg.reg.file), " ", std::to_string(reg.reg.number)}));
}

// Counts '(' and ')' among punctuation tokens up to the cursor; an unmatched ')' never drives the
// depth below zero. For "lw r1, 4(r2" with the cursor at the end, depth is 1, so the slot is
// parenthesised.
bool insideParentheses(std::string_view line, const std::vector<Token>& tokens,
                       std::size_t from, std::uint32_t offset) {
    int depth = 0;
    for (std::size_t i = from; i < tokens.size() && tokens[i].start < offset; ++i) {
        if (tokens[i].kind != TokenKind::Punctuation) continue;
        if (line[tokens[i].start] == '(') ++depth;
        if (line[tokens[i].start] == ')' && depth > 0) --depth;
    }
    return depth > 0;
}

// The statement word's row, when the line has one.
std::optional<RowMatch> rowOfLine(std::string_view line, const std::vector<Token>& tokens,
                                  const StatementLayout& layout, InstructionSet set) {
    if (!layout.word) return std::nullopt;
    return rowOfWord(tokenText(line, tokens[*layout.word]), set);
}

}  // namespace

Json completion(const DocumentRequest& request) {
    const Json empty = {{"isIncomplete", false}, {"items", Json::array()}};
    const auto position = positionOf(request);
    if (!position) return empty;
    const std::vector<std::vector<Token>>& tokens = tokenizeText(request.text);
    const std::string_view line = request.text.line(position->line);
    const std::vector<Token>& lineTokens = tokens[position->line];
    const std::uint32_t offset = position->offset;
    // A cursor inside a comment or string gives nothing; at the token's first character the cursor
    // is still before it, so words are offered there.
    if (const Token* token = tokenAt(lineTokens, offset);
        token != nullptr && token->start < offset &&
        (token->kind == TokenKind::Comment || token->kind == TokenKind::String))
        return empty;
    std::uint32_t prefixStart = offset;
    while (prefixStart > 0 && isWordPart(line[prefixStart - 1])) --prefixStart;
    // Column 0 holds labels: nothing to offer there.
    if (prefixStart == 0) return empty;
    const StatementLayout layout = layoutOf(line, lineTokens);
    if (layout.preprocessor) return empty;
    Items items{line.substr(prefixStart, offset - prefixStart)};
    const InstructionSet set = instructionSetAt(request, tokens, position->line);
    // The statement word is being typed when the line has none yet or it starts at or after the
    // prefix; otherwise the cursor is among the operands.
    const bool atWord = !layout.word || lineTokens[*layout.word].start >= prefixStart;
    if (atWord) {
        addStatementWords(items, set, layout.label.has_value());
        addMacros(items, request.program);
    } else {
        OperandKind kind = KIND_NONE;
        if (const auto row = rowOfLine(line, lineTokens, layout, set)) {
            // The operand slot is the number of commas before the cursor.
            const std::uint32_t slot = commasBefore(line, lineTokens, layout, offset);
            // The parenthesis count starts at the token after the statement word.
            const bool parenthesised = insideParentheses(line, lineTokens, *layout.word + 1, offset);
            kind = slotKind(row->row, layout.operandCount, slot, parenthesised);
        }
        addRegisters(items, kind);
        // Program names are not offered where an FPU or vector register is wanted.
        if (!slotWantsFpu(kind) && !slotWantsVector(kind)) addProgramNames(items, request.program);
        addMacros(items, request.program);
    }
    return {{"isIncomplete", false}, {"items", std::move(items.list)}};
}

Json signatureHelp(const DocumentRequest& request) {
    const auto position = positionOf(request);
    if (!position) return nullptr;
    const std::vector<std::vector<Token>>& tokens = tokenizeText(request.text);
    const std::string_view line = request.text.line(position->line);
    const std::vector<Token>& lineTokens = tokens[position->line];
    const StatementLayout layout = layoutOf(line, lineTokens);
    // Help appears only once the cursor is past the end of the statement word.
    if (!layout.word || position->offset <= lineTokens[*layout.word].end) return nullptr;
    const std::string_view word = tokenText(line, lineTokens[*layout.word]);
    std::vector<OperandForm> forms;
    std::string shownWord = foldedName(word);
    // An assignment word has a single form.
    if (isAssignmentWord(word)) {
        forms.push_back(assignmentForm(word));
    } else {
        const InstructionSet set = instructionSetAt(request, tokens, position->line);
        const auto row = rowOfWord(word, set);
        if (!row) return nullptr;
        forms = operandForms(row->row);
        shownWord = std::string(rowWord(row->row));
    }
    const std::uint32_t active = commasBefore(line, lineTokens, layout, position->offset);
    Json signatures = Json::array();
    // forms.size() marks that no form is chosen yet.
    std::size_t chosen = forms.size();
    bool exact = false;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const OperandForm& form = forms[i];
        Json parameters = Json::array();
        std::string label = shownWord;
        for (std::size_t p = 0; p < form.operands.size(); ++p) {
            label.append(p == 0 ? " " : ", ");
            // Parameter labels are [start, end] UTF-16 offsets into the signature label: for word
            // "add" and first operand "rd", the label is "add rd" and the parameter is [4, 6].
            const std::uint32_t start = utf16Length(label);
            label.append(form.operands[p]);
            parameters.push_back({{"label", {start, utf16Length(label)}}});
        }
        Json signature = {{"label", label}, {"parameters", std::move(parameters)}};
        // A list's last parameter stands for every later one.
        const bool list = !form.operands.empty() && form.operands.back() == "...";
        // In a list form, a cursor at or past the last operand marks that last operand active.
        if (list && active >= form.operands.size())
            signature["activeParameter"] = form.operands.size() - 1;
        signatures.push_back(std::move(signature));
        // The first form that fits what is written, else the first with room
        // for the cursor.
        const bool roomy = form.operands.size() > active || list;
        // The first form whose operand count equals what is written wins; until then, the first
        // form with room for the cursor is held.
        if (roomy && !exact && form.operands.size() == layout.operandCount) {
            chosen = i;
            exact = true;
        } else if (roomy && chosen == forms.size()) {
            chosen = i;
        }
    }
    // When no form has room, the first one is shown.
    if (chosen == forms.size()) chosen = 0;
    return {{"signatures", std::move(signatures)},
            {"activeSignature", chosen},
            {"activeParameter", active}};
}

}  // namespace vortel::lsp
