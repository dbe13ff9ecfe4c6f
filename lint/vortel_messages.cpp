/*
 * Turns a diagnostic code into the text shown to the user. Without the line's text it gives the
 * code's stock message, with a single leading capital lowered and any final period dropped, or
 * "error #N" when that message is empty. With the line, four codes name what the line holds: the
 * unresolved operand, the unknown mnemonic, the symbol or macro defined twice, or the macro name
 * that holds another. The helpers read the raw line: statementStart steps past a leading label and
 * the blanks and colons after it, and undefinedName walks the operands and asks the symbol lookup
 * about each word.
 */
#include "lint/vortel_messages.h"

#include "expr/symbol_reference.h"
#include "lint/saved_evaluation.h"
#include "symbols/symbol_table.h"

namespace vortel::lint {

namespace {

std::size_t skipBlanksAndColons(std::string_view line, std::size_t position) {
    while (position < line.size() && (line[position] == ' ' || line[position] == ':')) ++position;
    return position;
}

std::size_t skipName(std::string_view line, std::size_t position) {
    while (isSymbolChar(charAt(line, position))) ++position;
    return position;
}

// Where the statement's first word starts, after any label.
std::size_t statementStart(std::string_view line) {
    return skipBlanksAndColons(line, isSymbolChar(charAt(line, 0)) ? skipName(line, 0) : 0);
}

bool startsNumber(char c) { return (c >= '0' && c <= '9') || c == '$' || c == '%' || c == '#'; }

// The first name among the operands that no symbol answers to.
std::optional<std::string> undefinedName(AssemblyState& state, std::string_view line) {
    const SavedEvaluation saved(state);
    // The scan starts after the statement's first word, so the mnemonic itself is never looked up
    // as a symbol.
    std::size_t position = skipName(line, statementStart(line));
    while (position < line.size()) {
        const char c = line[position];
        // A quoted string is skipped whole; an unclosed quote ends the search with no name found.
        if (c == '"' || c == '\'') {
            const std::size_t close = line.find(c, position + 1);
            if (close == std::string_view::npos) return std::nullopt;
            position = close + 1;
            continue;
        }
        if (c == ' ' || c == '~' || NAME_DELIMITERS.find(c) != std::string_view::npos) {
            ++position;
            continue;
        }
        // A word runs to the next blank or delimiter; `end` alone decides where scanning resumes,
        // whatever the lookup does with its own position.
        std::size_t end = position;
        while (end < line.size() && line[end] != ' ' &&
               NAME_DELIMITERS.find(line[end]) == std::string_view::npos)
            ++end;
        // Words starting with a digit, '$', '%' or '#' are taken as numbers and never looked up.
        if (!startsNumber(c)) {
            std::size_t probe = position;
            std::uint32_t index = 0;
            if (findSymbolReference(state, line, probe, index) != DIAG_OK)
                return std::string(line.substr(position, end - position));
        }
        position = end;
    }
    return std::nullopt;
}

std::string lowerFirst(std::string_view message) {
    std::string text(message);
    // Only a lone leading capital is lowered: "Bad value." becomes "bad value", while "ORG failed"
    // keeps its capitals; adding 32 maps ASCII 'A'..'Z' onto 'a'..'z'.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] + 32);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

std::string describeDiagnostic(AssemblyState& state, DiagnosticCode code,
                               std::optional<std::string_view> lineText) {
    const std::string plain = lowerFirst(diagnosticMessage(code));
    if (!lineText) return plain.empty() ? "error #" + std::to_string(code) : plain;
    const std::string_view line = *lineText;
    switch (code) {
    case DIAG_SYMBOL_NOT_DEFINED:
        // When every operand resolves, this falls through to the plain message.
        if (auto name = undefinedName(state, line))
            return "symbol '" + *name +
                   "' is not defined; define it as a label or with 'equ', or check its spelling";
        break;
    case DIAG_UNKNOWN_INSTRUCTION: {
        const std::size_t start = statementStart(line);
        return "unknown instruction '" +
               std::string(line.substr(start, skipName(line, start) - start)) + "'";
    }
    case DIAG_SYMBOL_ALREADY_DEFINED:
        // A line starting with a symbol character other than '#' starts with a label, which is the
        // name defined twice; any other line is quoted whole as a macro.
        if (isSymbolChar(charAt(line, 0)) && line[0] != '#')
            return "symbol '" + std::string(line.substr(0, skipName(line, 0))) +
                   "' is already defined; give one of them another name";
        return "macro already defined: " + std::string(line);
    case DIAG_NESTED_MACRO_NAME:
        return "macro name '" + std::string(line) + "' contains another macro's name";
    default: break;
    }
    return plain.empty() ? "error #" + std::to_string(code) : plain;
}

}  // namespace vortel::lint
