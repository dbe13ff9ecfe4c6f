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

// Finds macro names in a line in one pass, however many macros there are and
// however much of their names the text shares (an Aho-Corasick automaton over
// the names).
class MacroNameIndex {
public:
    void insert(std::string_view name, std::uint32_t entry);
    std::optional<std::uint32_t> find(std::string_view name) const;
    // For each position of the text, the match of the lowest entry number, that
    // is the first in table order, among the names that start there.
    void firstMatches(std::string_view text, std::vector<std::optional<MacroMatch>>& matches) const;
    // The same as the entry number alone, NO_ENTRY where no name starts; the
    // name's length gives its end.
    void firstEntries(std::string_view text, std::vector<std::uint32_t>& entries) const;
    static constexpr std::uint32_t NO_ENTRY = UINT32_MAX;
    // Whether any stored name occurs in the text other than as the whole text.
    bool containsOtherName(std::string_view text) const;
    // False when no byte of the text starts a name, so that no name occurs in it.
    bool mayHoldName(std::string_view text) const {
        for (char c : text)
            if (denseEdges_[static_cast<unsigned char>(c)] != NONE) return true;
        return false;
    }

private:
    static constexpr std::uint32_t NONE = UINT32_MAX;
    static constexpr std::uint32_t ROOT = 0;

    struct Node {
        std::uint32_t parent = NONE;
        char label = '\0';
        std::uint32_t depth = 0;
        std::uint32_t entry = NONE;     // the name ending here, if any
        std::uint32_t fallback = ROOT;  // longest proper suffix that is a node
        std::uint32_t nextName = NONE;  // longest proper suffix that ends a name
    };

    std::optional<std::uint32_t> child(std::uint32_t node, char c) const;
    // The state after `c`, following fallbacks until an edge takes it.
    std::uint32_t nextState(std::uint32_t state, char c) const;
    void buildFallbacks() const;
    // firstEntries by walking the tree from each byte that starts a name; false
    // when that takes too many steps.
    bool walkFromEachStart(std::string_view text, std::vector<std::uint32_t>& entries) const;
    void buildTransitions(const std::vector<std::uint32_t>& byDepth) const;
    // Calls found(entry, start, end) for every name occurrence in the text.
    template <typename Found>
    void forEachOccurrence(std::string_view text, Found found) const;

    std::unordered_map<std::uint64_t, std::uint32_t> edges_;  // (node << 8 | byte) -> node
    // The edges of the first DENSE_NODES nodes once more, directly indexed by
    // node * 256 + byte: the search follows an edge for nearly every byte of
    // every line, and most tables have far fewer nodes.
    static constexpr std::uint32_t DENSE_NODES = 4096;
    std::vector<std::uint32_t> denseEdges_ = std::vector<std::uint32_t>(256, NONE);
    // With no more than DENSE_NODES nodes: the next state for every node and
    // byte, so the search takes one step per byte; derived with the fallbacks.
    mutable std::vector<std::uint32_t> transitions_;
    // Fallbacks are derived on the first search; the table is complete by then.
    mutable std::vector<Node> nodes_{Node{}};
    // Per node, the node itself when it ends a name, else its nextName: the one
    // load the search makes per byte.
    mutable std::vector<std::uint32_t> firstNamed_{NONE};
    std::vector<std::uint32_t> entryLengths_;
    mutable bool fallbacksBuilt_ = true;
};

class MacroTable {
public:
    void reserve(std::uint32_t count) { entries_.reserve(count); }
    bool contains(std::string_view name) const { return index_.find(name).has_value(); }
    // The name must be new and not empty.
    void add(MacroDefinition definition);

    std::size_t size() const { return entries_.size(); }
    const MacroDefinition& operator[](std::size_t entry) const { return entries_[entry]; }

    void firstMatches(std::string_view text, std::vector<std::optional<MacroMatch>>& matches) const {
        index_.firstMatches(text, matches);
    }
    void firstEntries(std::string_view text, std::vector<std::uint32_t>& entries) const {
        index_.firstEntries(text, entries);
    }
    static constexpr std::uint32_t NO_ENTRY = MacroNameIndex::NO_ENTRY;
    bool mayHoldName(std::string_view text) const { return index_.mayHoldName(text); }
    // Whether the name of another entry occurs anywhere in this entry's name.
    bool nameContainsOtherName(std::uint32_t entry) const;

private:
    std::vector<MacroDefinition> entries_;
    MacroNameIndex index_;
};

}  // namespace vortel
