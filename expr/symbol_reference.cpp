#include "expr/symbol_reference.h"

#include <array>
#include <optional>

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// Which bytes end a name: the blank and NAME_DELIMITERS. None of them is a
// letter, so folding never changes the answer.
constexpr std::array<bool, 256> NAME_END_TABLE = [] {
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>(' ')] = true;
    for (char c : NAME_DELIMITERS) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool endsName(char c) { return NAME_END_TABLE[static_cast<unsigned char>(c)]; }

constexpr ByteSet NAME_END_BYTES = [] {
    ByteSet bytes;
    for (std::size_t b = 0; b < 256; ++b)
        if (NAME_END_TABLE[b]) bytes.add(static_cast<char>(b));
    return bytes;
}();

// Same answer as visiting every record in table order and taking the first for
// which matchExpressionName holds: a record matches exactly when its name equals
// the folded text up to a character that ends a name, so every candidate is such
// a prefix of the text. Names are unique, so each prefix finds at most one
// record; the earliest of those is the first match. A prefix that holds a byte
// no name holds ends the search, since every longer prefix holds it too.
// Kept out of line, so that the common lookup below stays small.
[[gnu::noinline]] std::optional<std::uint32_t> firstMatchingRecord(const SymbolTable& symbols,
                                                                   std::string_view text,
                                                                   std::size_t start) {
    std::optional<std::uint32_t> best;
    NameHash hash;
    const std::size_t longest = symbols.longestName();
    for (std::size_t length = 1; length <= longest && start + length <= text.size(); ++length) {
        const char folded = foldLower(text[start + length - 1]);
        if (!symbols.nameUses(folded)) break;
        hash.add(folded);
        if (!endsName(charAt(text, start + length))) continue;
        const auto found = symbols.findFolded(text, start, length, hash.value());
        if (found && (!best || *found < *best)) best = found;
    }
    return best;
}

// Each byte folded, or 0 for a byte that ends a name (NUL among them).
constexpr std::array<char, 256> FOLDED_OR_END = [] {
    std::array<char, 256> table{};
    for (std::size_t b = 0; b < 256; ++b)
        table[b] = NAME_END_TABLE[b] ? '\0' : foldLower(static_cast<char>(b));
    return table;
}();

char foldedOrEnd(char c) { return FOLDED_OR_END[static_cast<unsigned char>(c)]; }

// When no stored name holds a byte that ends a name, a matching prefix holds
// none either and must be followed by one: only the run up to the first such
// byte can match. A register name is found by the run's packed bytes; the
// labels' hash is only computed when that fails.
std::optional<std::uint32_t> onlyCandidate(const SymbolTable& symbols, std::string_view text,
                                           std::size_t start) {
    std::uint64_t shortName = 0;
    std::size_t end = start;
    for (; end < text.size(); ++end) {
        const char folded = foldedOrEnd(text[end]);
        if (folded == '\0') break;
        const std::size_t at = end - start;
        if (at < SHORT_NAME_LENGTH)
            shortName |= std::uint64_t{static_cast<unsigned char>(folded)} << (8 * at);
    }
    const std::size_t length = end - start;
    if (length == 0) return std::nullopt;
    if (!symbols.builtinsPacked()) {
        NameHash hash;
        for (std::size_t i = start; i < end; ++i) hash.add(foldLower(text[i]));
        return symbols.findFolded(text, start, length, hash.value());
    }
    if (length <= SHORT_NAME_LENGTH) {
        if (auto found = symbols.findPackedBuiltin(shortName)) return found;
    }
    NameHash hash;
    for (std::size_t i = start; i < end; ++i) hash.add(foldLower(text[i]));
    return symbols.findLabel(text, start, length, hash.value());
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
    const SymbolTable& symbols = state.symbols;
    const auto found = symbols.namesUseAny(NAME_END_BYTES)
                           ? firstMatchingRecord(symbols, text, position)
                           : onlyCandidate(symbols, text, position);
    if (!found) return DIAG_SYMBOL_NOT_DEFINED;
    const SymbolRecord& record = state.symbols[*found];
    if (!record.known) {
        state.lineKnown = false;
        state.allKnown = false;
        ++state.uncertaintyCount;
    }
    position += record.name.size() - 1;
    recordIndex = *found;
    if (state.expressionLog != nullptr) state.expressionLog->records.push_back(*found);
    return DIAG_OK;
}

}  // namespace vortel
