#pragma once
// The macro table: every "#define" of the stream in the order met, and an index
// that answers "which macro is the first in table order whose name starts
// here" without trying every macro at every position.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vortel {

enum class BodyPieceKind : std::uint8_t { Text, Parameter, LineBreak };

// A body is kept as pieces rather than a byte string with parameter codes in
// it, so that every byte of the source text stays literal.
struct BodyPiece {
    BodyPieceKind kind = BodyPieceKind::Text;
    std::string text;             // Text only
    std::uint16_t parameter = 0;  // Parameter only, 1-based
};

struct MacroDefinition {
    std::string name;                 // case kept
    std::uint16_t parameterCount = 0;  // 0 without a parameter list
    std::vector<BodyPiece> body;
};

struct TextMatch {
    bool matched = false;
    std::size_t end = 0;  // just after the matched text
};

// Exact, case-sensitive comparison of the pattern with the text at `position`.
TextMatch matchTextAt(std::string_view text, std::size_t position, std::string_view pattern);

struct MacroMatch {
    std::uint32_t entry = 0;
    std::size_t end = 0;  // just after the name
};

// A trie over the names; each node that ends a name holds its entry.
class MacroNameIndex {
public:
    void insert(std::string_view name, std::uint32_t entry);
    std::optional<std::uint32_t> find(std::string_view name) const;
    // Every stored name that starts at `position`, shortest first.
    std::vector<MacroMatch> matchesAt(std::string_view text, std::size_t position) const;
    // The match of the lowest entry number, which is the first in table order.
    std::optional<MacroMatch> firstMatchAt(std::string_view text, std::size_t position) const;

private:
    static constexpr std::uint32_t NO_ENTRY = UINT32_MAX;
    static constexpr std::uint32_t ROOT = 0;

    std::optional<std::uint32_t> child(std::uint32_t node, char c) const;

    std::unordered_map<std::uint64_t, std::uint32_t> edges_;  // (node << 8 | byte) -> node
    std::vector<std::uint32_t> entryAtNode_{NO_ENTRY};
};

class MacroTable {
public:
    void reserve(std::uint32_t count) { entries_.reserve(count); }
    bool contains(std::string_view name) const { return index_.find(name).has_value(); }
    // The name must be new and not empty.
    void add(MacroDefinition definition);

    std::size_t size() const { return entries_.size(); }
    const MacroDefinition& operator[](std::size_t entry) const { return entries_[entry]; }

    std::optional<MacroMatch> firstMatchAt(std::string_view text, std::size_t position) const {
        return index_.firstMatchAt(text, position);
    }
    // Whether the name of another entry occurs anywhere in this entry's name.
    bool nameContainsOtherName(std::uint32_t entry) const;

private:
    std::vector<MacroDefinition> entries_;
    MacroNameIndex index_;
};

}  // namespace vortel
