#include "expr/symbol_reference.h"

#include <optional>
#include <string>

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

bool endsName(char c) {
    constexpr std::size_t COUNT = NAME_DELIMITERS.size();
    return c == ' ' || indexOfFolded(NAME_DELIMITERS, COUNT, c) < COUNT;
}

// Same answer as visiting every record in table order and taking the first for
// which matchExpressionName holds: a record matches exactly when its name equals
// the folded text up to a character that ends a name, so every candidate is such
// a prefix of the text. Names are unique, so each prefix finds at most one
// record; the earliest of those is the first match.
std::optional<std::uint32_t> firstMatchingRecord(const SymbolTable& symbols, std::string_view text,
                                                 std::size_t start) {
    std::optional<std::uint32_t> best;
    std::string candidate;
    const std::size_t longest = symbols.longestName();
    for (std::size_t length = 1; length <= longest && start + length <= text.size(); ++length) {
        candidate.push_back(foldLower(text[start + length - 1]));
        if (!endsName(charAt(text, start + length))) continue;
        const auto found = symbols.findExact(candidate);
        if (found && (!best || *found < *best)) best = found;
    }
    return best;
}

}  // namespace

std::size_t indexOfFolded(std::string_view table, std::size_t length, char c) {
    const char folded = foldLower(c);
    for (std::size_t i = 0; i < length && i < table.size(); ++i)
        if (table[i] == folded) return i;
    return length;
}

bool matchExpressionName(std::string_view text, std::size_t start, std::string_view storedName) {
    std::size_t position = start;
    for (std::size_t i = 0; i < storedName.size(); ++i, ++position) {
        const char c = charAt(text, position);
        const bool trailingBlank = i + 1 == storedName.size() && storedName[i] == ' ';
        if (trailingBlank && endsName(c)) return true;
        if (foldLower(c) != storedName[i]) return false;
    }
    return false;
}

DiagnosticCode findSymbolReference(AssemblyState& state, std::string_view text,
                                   std::size_t& position, std::uint32_t& recordIndex) {
    const auto found = firstMatchingRecord(state.symbols, text, position);
    if (!found) return DIAG_SYMBOL_NOT_DEFINED;
    const SymbolRecord& record = state.symbols[*found];
    if (!record.known) {
        state.lineKnown = false;
        state.allKnown = false;
        ++state.uncertaintyCount;
    }
    position += record.name.size() - 1;
    recordIndex = *found;
    return DIAG_OK;
}

}  // namespace vortel
