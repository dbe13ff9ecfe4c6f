/*
 * Checks a proposed rename target and explains a refusal in words. whyNotAName tests, in order,
 * emptiness, the first character, every character against the tokenizer's name characters, the
 * length limit and then registerKindOf; the first failure gives the message, and an empty string
 * means the name is accepted. registerKindOf fills a symbol table with only the built-ins and then
 * asks the extension register parsers.
 */
#include "lsp/features/rename_rules.h"

#include "encoder/extension_registers.h"
#include "lsp/features/source_text.h"
#include "symbols/symbol_table.h"

namespace vortel::lsp {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The tokenizer's name characters: anything else ends a name.
bool isNamePart(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '@'; }

std::string inQuotes(std::string_view name) {
    std::string text = "'";
    text += name;
    text += "'";
    return text;
}

// Blanks and tabs are spelled out because quoted they would not be visible in the message.
std::string describeCharacter(char c) {
    if (c == ' ') return "a blank";
    if (c == '\t') return "a tab";
    std::string text = "'";
    text += c;
    text += "'";
    return text;
}

}  // namespace

std::string whyNotAName(std::string_view name) {
    if (name.empty()) return "the new name is empty";
    const char first = name[0];
    // Only the first character is checked here, so a digit later in the name is allowed: "loop2"
    // passes but "2loop" is refused.
    if (isDigit(first) || first == '$' || first == '%' || first == '#' || first == '-' ||
        first == '~') {
        std::string why = inQuotes(name);
        why += " starts with ";
        why += describeCharacter(first);
        why += ", which starts a number or an operator, not a name";
        return why;
    }
    // "a.b@c" passes; "a+b" is refused at '+'.
    for (const char c : name) {
        if (isNamePart(c)) continue;
        std::string why = inQuotes(name);
        why += " holds ";
        why += describeCharacter(c);
        why += ", which ends a name";
        return why;
    }
    // The length is in bytes, which equals characters here because the loop above accepted only
    // ASCII.
    if (name.size() > MAX_RENAMED_LENGTH) {
        std::string why = inQuotes(name);
        why += " is longer than ";
        why += std::to_string(MAX_RENAMED_LENGTH);
        why += " characters";
        return why;
    }
    if (const std::string kind = registerKindOf(name); !kind.empty()) {
        std::string why = inQuotes(name);
        why += " is the name of ";
        why += kind;
        return why;
    }
    return {};
}

std::string registerKindOf(std::string_view name) {
    // A fresh table is filled on each call, so the answer depends on no program's own symbols.
    SymbolTable builtins;
    builtins.allocate(BUILTIN_SYMBOLS);
    builtins.addBuiltinSymbols();
    // The name is folded to lower case before findExact; only pc's index gets its own wording.
    if (const auto index = builtins.findExact(foldedName(name)))
        return *index == PC_SYMBOL_INDEX ? "the built-in symbol pc" : "a built-in register";
    if (fpuRegisterNumber(name) || fpuControlRegisterNumber(name)) return "an FPU register";
    if (vectorRegisterNumber(name) || vectorControlRegisterNumber(name))
        return "a vector unit register";
    if (rspCop0RegisterNumber(name)) return "an RSP COP0 register";
    return {};
}

}  // namespace vortel::lsp
