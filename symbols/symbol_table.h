#pragma once
// The symbol table: 107 built-in register names and "pc", then every label of
// the preprocessed stream in stream order. Names are stored in lower case with
// one trailing blank; searches give the first record that matches, which a hash
// index answers directly because no two records share a name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vortel {

enum SymbolKind : std::uint16_t {
    SYMBOL_VALUE = 0,
    SYMBOL_GPR = 2,
    SYMBOL_COP0 = 4,
};

struct SymbolRecord {
    std::string name;  // lower case, one trailing blank
    std::uint32_t value = 0;
    std::uint16_t kind = SYMBOL_VALUE;
    bool known = false;
    bool exported = false;
};

constexpr std::uint32_t BUILTIN_SYMBOLS = 107;
constexpr std::uint32_t PC_SYMBOL_INDEX = 106;

// False only for NUL, the blank and ':'; a tab is a name character.
constexpr bool isSymbolChar(char c) { return c != '\0' && c != ' ' && c != ':'; }

// Folds 'A' to 'Z' only.
constexpr char foldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The character at `index`, or NUL past the end, as the original C strings read.
constexpr char charAt(std::string_view text, std::size_t index) {
    return index < text.size() ? text[index] : '\0';
}

struct NameMatch {
    bool matched = false;
    std::size_t end = 0;  // where the comparison stopped
};

// Compares the text at `start` with a stored name that ends in a blank: the text
// must hold the same name in any letter case, followed by NUL, a blank or ':'.
NameMatch matchSymbolName(std::string_view text, std::size_t start, std::string_view storedName);

// The run of symbol characters at `start`, folded to lower case.
std::string foldedNameAt(std::string_view text, std::size_t start);

class SymbolTable {
public:
    // Makes room for `capacity` records and clears the table.
    void allocate(std::uint32_t capacity);
    void addBuiltinSymbols();
    // Appends a label record with the given folded name (no trailing blank).
    std::uint32_t appendLabel(std::string_view foldedName);

    // First record whose name matches the text at `start` (matchSymbolName rules).
    std::optional<std::uint32_t> findSymbol(std::string_view text, std::size_t start) const;
    // Record whose name is exactly `foldedName` (lower case, no trailing blank).
    std::optional<std::uint32_t> findExact(std::string_view foldedName) const;

    SymbolRecord& operator[](std::uint32_t index) { return records_[index]; }
    const SymbolRecord& operator[](std::uint32_t index) const { return records_[index]; }
    std::uint32_t count() const { return static_cast<std::uint32_t>(records_.size()); }
    std::uint32_t capacity() const { return capacity_; }
    // Length of the longest stored name, trailing blank excluded.
    std::size_t longestName() const { return longestName_; }

private:
    void append(std::string_view foldedName, std::uint32_t value, std::uint16_t kind, bool known);

    std::vector<SymbolRecord> records_;
    std::unordered_map<std::string, std::uint32_t> index_;
    std::uint32_t capacity_ = 0;
    std::size_t longestName_ = 0;
};

}  // namespace vortel
