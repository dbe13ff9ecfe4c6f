#pragma once
// The symbol table: 107 built-in register names and "pc", then every label of
// the preprocessed stream in stream order. Names are stored in lower case with
// one trailing blank; searches give the first record that matches, which a hash
// index answers directly: a name is probed in insertion order, so should two
// records ever share a name the earlier one is still found first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// FNV-1a over folded characters, fed one character at a time so that a scanner
// can probe every prefix of a word without building strings.
class NameHash {
public:
    void add(char folded) {
        value_ = (value_ ^ static_cast<unsigned char>(folded)) * 0x100000001B3ull;
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// A set of byte values, tested against another set in a few word operations.
class ByteSet {
public:
    constexpr void add(char c) {
        const auto b = static_cast<unsigned char>(c);
        words_[b >> 6] |= std::uint64_t{1} << (b & 63);
    }
    constexpr bool has(char c) const {
        const auto b = static_cast<unsigned char>(c);
        return (words_[b >> 6] >> (b & 63)) & 1;
    }
    constexpr bool intersects(const ByteSet& other) const {
        return ((words_[0] & other.words_[0]) | (words_[1] & other.words_[1]) |
                (words_[2] & other.words_[2]) | (words_[3] & other.words_[3])) != 0;
    }
    constexpr void clear() { words_ = {}; }

private:
    std::array<std::uint64_t, 4> words_{};
};

// Names of at most SHORT_NAME_LENGTH folded bytes packed into one word, first
// byte lowest; no name byte is NUL, so equal words mean equal names.
constexpr std::size_t SHORT_NAME_LENGTH = 8;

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
    // Record whose name equals text[start, start + length) folded; `hash` is
    // that folded text's NameHash.
    std::optional<std::uint32_t> findFolded(std::string_view text, std::size_t start,
                                            std::size_t length, std::uint64_t hash) const;
    // findFolded in two steps, for a scanner that packs the run as it reads
    // it: first the built-ins by the packed run (when it is at most
    // SHORT_NAME_LENGTH long), then the labels. Only while builtinsPacked()
    // does the first step cover every built-in.
    bool builtinsPacked() const { return builtinsShort_; }
    std::optional<std::uint32_t> findPackedBuiltin(std::uint64_t shortName) const {
        return builtinShortNames_.find(shortName);
    }
    std::optional<std::uint32_t> findLabel(std::string_view text, std::size_t start,
                                           std::size_t length, std::uint64_t hash) const;

    SymbolRecord& operator[](std::uint32_t index) { return records_[index]; }
    const SymbolRecord& operator[](std::uint32_t index) const { return records_[index]; }
    std::uint32_t count() const { return static_cast<std::uint32_t>(records_.size()); }
    std::uint32_t capacity() const { return capacity_; }
    // Length of the longest stored name, trailing blank excluded.
    std::size_t longestName() const { return longestName_; }
    // Whether any stored name holds the byte; a text that holds one no name
    // holds cannot be a name.
    bool nameUses(char c) const { return usedBytes_.has(c); }
    // Whether any stored name holds any byte of `bytes`.
    bool namesUseAny(const ByteSet& bytes) const { return usedBytes_.intersects(bytes); }

private:
    // Open addressing with linear probing over record indices: the hash's upper
    // half beside the index + 1 (0 marks an empty slot), so most misses never
    // touch a record. Probe runs meet records in the order they were entered.
    class SlotIndex {
    public:
        void reset(std::size_t expected);
        void insert(std::uint64_t hash, std::uint32_t index);
        bool full(std::size_t entries) const { return 2 * entries > slots_.size(); }
        template <typename Equal>
        std::optional<std::uint32_t> find(std::uint64_t hash, Equal equal) const;

    private:
        std::vector<std::uint64_t> slots_;
    };

    // The built-ins by their packed names: a register name is found with one
    // compare, without touching its record.
    class ShortNameIndex {
    public:
        void reset() { keys_.fill(0); }
        void insert(std::uint64_t key, std::uint32_t index);
        std::optional<std::uint32_t> find(std::uint64_t key) const {
            for (std::size_t at = slotOf(key); keys_[at] != 0; at = (at + 1) & MASK)
                if (keys_[at] == key) return indices_[at];
            return std::nullopt;
        }

    private:
        static constexpr std::size_t SLOTS = 256;  // more than twice the built-ins
        static constexpr std::size_t MASK = SLOTS - 1;
        static std::size_t slotOf(std::uint64_t key) {
            return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 56);
        }
        std::array<std::uint64_t, SLOTS> keys_{};  // 0 marks an empty slot
        std::array<std::uint8_t, SLOTS> indices_{};
    };

    void append(std::string_view foldedName, std::uint32_t value, std::uint16_t kind, bool known);
    void reindexLabels();

    std::vector<SymbolRecord> records_;
    // The built-ins are looked up most and have their own small index, which
    // stays in the cache however many labels there are.
    SlotIndex builtinSlots_;
    ShortNameIndex builtinShortNames_;
    bool builtinsShort_ = true;  // every built-in is in builtinShortNames_
    SlotIndex labelSlots_;
    ByteSet usedBytes_;
    bool repeatedNames_ = false;  // some name was added twice
    mutable std::uint32_t nextGuess_ = 0;  // the record after findSymbol's last answer
    std::uint32_t capacity_ = 0;
    std::size_t longestName_ = 0;
};

// Inline: every symbol reference of every pass comes through here.
template <typename Equal>
inline std::optional<std::uint32_t> SymbolTable::SlotIndex::find(std::uint64_t hash,
                                                                 Equal equal) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = static_cast<std::size_t>(hash) & mask; slots_[at] != 0;
         at = (at + 1) & mask) {
        const std::uint64_t slot = slots_[at];
        const auto index = static_cast<std::uint32_t>(slot) - 1;
        if (static_cast<std::uint32_t>(slot >> 32) == tag && equal(index)) return index;
    }
    return std::nullopt;
}

inline std::optional<std::uint32_t> SymbolTable::findFolded(std::string_view text,
                                                            std::size_t start, std::size_t length,
                                                            std::uint64_t hash) const {
    if (length == 0) return std::nullopt;
    const auto equal = [&](std::uint32_t index) {
        const std::string& name = records_[index].name;
        if (name.size() != length + 1) return false;
        for (std::size_t i = 0; i < length; ++i)
            if (foldLower(text[start + i]) != name[i]) return false;
        return true;
    };
    // Built-ins come first in table order, so a built-in match is the first match.
    if (auto found = builtinSlots_.find(hash, equal)) return found;
    return labelSlots_.find(hash, equal);
}

inline std::optional<std::uint32_t> SymbolTable::findLabel(std::string_view text,
                                                           std::size_t start, std::size_t length,
                                                           std::uint64_t hash) const {
    return labelSlots_.find(hash, [&](std::uint32_t index) {
        const std::string& name = records_[index].name;
        if (name.size() != length + 1) return false;
        for (std::size_t i = 0; i < length; ++i)
            if (foldLower(text[start + i]) != name[i]) return false;
        return true;
    });
}

}  // namespace vortel
