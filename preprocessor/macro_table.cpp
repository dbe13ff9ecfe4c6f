/*
 * Implements the macro name index as a trie that the first search turns into an Aho-Corasick
 * automaton, and the table that feeds it. Each insert adds trie nodes and marks the derived data
 * stale. The next occurrence search then rebuilds the fallbacks, the chains of names ending at
 * each node, firstNamed_ and, for small tries, a full transition table. Edges live in a hash map
 * keyed by node and byte, and the first DENSE_NODES nodes also have a directly indexed row.
 * firstEntries walks the trie from each start byte when it can, and uses the automaton when the
 * walk runs out of steps.
 */
#include "preprocessor/macro_table.h"

#include <algorithm>

namespace vortel {

namespace {
// The node goes above the low byte, so every (node, byte) pair gets its own key. For example, node
// 3 with 'A' (0x41) gives 0x341.
std::uint64_t edgeKey(std::uint32_t node, char c) {
    return (static_cast<std::uint64_t>(node) << 8) | static_cast<unsigned char>(c);
}
}  // namespace

TextMatch matchTextAt(std::string_view text, std::size_t position, std::string_view pattern) {
    // Rejects a position past the end, or a pattern longer than the rest of the text, before
    // substr is called. substr would throw on a position past the end.
    if (position > text.size() || text.size() - position < pattern.size()) return {};
    if (text.substr(position, pattern.size()) != pattern) return {};
    return {true, position + pattern.size()};
}

std::optional<std::uint32_t> MacroNameIndex::child(std::uint32_t node, char c) const {
    if (node < DENSE_NODES) {
        const std::uint32_t next = denseEdges_[node * 256 + static_cast<unsigned char>(c)];
        if (next == NONE) return std::nullopt;
        return next;
    }
    auto found = edges_.find(edgeKey(node, c));
    if (found == edges_.end()) return std::nullopt;
    return found->second;
}

void MacroNameIndex::insert(std::string_view name, std::uint32_t entry) {
    std::uint32_t node = ROOT;
    for (char c : name) {
        // A new node takes index nodes_.size() only when no edge exists yet. Otherwise the
        // existing child is reused.
        auto [edge, added] =
            edges_.try_emplace(edgeKey(node, c), static_cast<std::uint32_t>(nodes_.size()));
        if (added) {
            Node next;
            next.parent = node;
            next.label = c;
            next.depth = nodes_[node].depth + 1;
            nodes_.push_back(next);
            // The parent's dense row exists only when the parent itself is dense.
            if (node < DENSE_NODES)
                denseEdges_[node * 256 + static_cast<unsigned char>(c)] = edge->second;
            // Rows are appended in node order, so row n always belongs to node n. A new dense node
            // gets an empty row for its own children.
            if (edge->second < DENSE_NODES) denseEdges_.resize(denseEdges_.size() + 256, NONE);
        }
        node = edge->second;
    }
    // When a name is inserted twice, the earlier entry stays at the node.
    if (nodes_[node].entry == NONE) nodes_[node].entry = entry;
    if (entryLengths_.size() <= entry) entryLengths_.resize(entry + 1, 0);
    entryLengths_[entry] = static_cast<std::uint32_t>(name.size());
    // The fallbacks and transitions no longer match the trie. The next forEachOccurrence rebuilds
    // them.
    fallbacksBuilt_ = false;
}

std::optional<std::uint32_t> MacroNameIndex::find(std::string_view name) const {
    std::uint32_t node = ROOT;
    for (char c : name) {
        auto next = child(node, c);
        if (!next) return std::nullopt;
        node = *next;
    }
    if (nodes_[node].entry == NONE) return std::nullopt;
    return nodes_[node].entry;
}

void MacroNameIndex::buildFallbacks() const {
    // A node's fallback is found from its parent's, so go by increasing depth.
    std::vector<std::uint32_t> order(nodes_.size());
    for (std::uint32_t node = 0; node < order.size(); ++node) order[node] = node;
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        return nodes_[a].depth < nodes_[b].depth;
    });
    for (std::uint32_t node : order) {
        Node& current = nodes_[node];
        if (node == ROOT) continue;
        // Depth-1 nodes and nodes whose search finds no edge keep the root as their fallback.
        current.fallback = ROOT;
        if (current.parent != ROOT) {
            std::uint32_t candidate = nodes_[current.parent].fallback;
            for (;;) {
                if (auto next = child(candidate, current.label)) {
                    current.fallback = *next;
                    break;
                }
                if (candidate == ROOT) break;
                candidate = nodes_[candidate].fallback;
            }
        }
        const Node& fallback = nodes_[current.fallback];
        // This chains every name that ends at a proper suffix, longest first. The search then
        // reports all names ending at a byte without walking fallbacks.
        current.nextName = fallback.entry != NONE ? current.fallback : fallback.nextName;
    }
    firstNamed_.resize(nodes_.size());
    for (std::uint32_t node = 0; node < nodes_.size(); ++node)
        firstNamed_[node] = nodes_[node].entry != NONE ? node : nodes_[node].nextName;
    buildTransitions(order);
    fallbacksBuilt_ = true;
}

void MacroNameIndex::buildTransitions(const std::vector<std::uint32_t>& byDepth) const {
    transitions_.clear();
    // The table is filled from denseEdges_, so a larger trie has no table. forEachOccurrence then
    // steps through nextState instead.
    if (nodes_.size() > DENSE_NODES) return;
    // Where the search goes from each node on each byte, fallbacks followed in
    // advance: a fallback is shallower, so its row is complete before it is used.
    transitions_.assign(nodes_.size() * 256, ROOT);
    for (std::uint32_t node : byDepth) {
        for (std::size_t c = 0; c < 256; ++c) {
            const std::uint32_t edge = denseEdges_[node * 256 + c];
            std::uint32_t& next = transitions_[node * 256 + c];
            if (edge != NONE) next = edge;
            else if (node != ROOT) next = transitions_[nodes_[node].fallback * 256 + c];
        }
    }
}

template <typename Found>
void MacroNameIndex::forEachOccurrence(std::string_view text, Found found) const {
    if (!fallbacksBuilt_) buildFallbacks();
    std::uint32_t state = ROOT;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!transitions_.empty()) {
            state = transitions_[state * 256 + static_cast<unsigned char>(text[i])];
        } else {
            state = nextState(state, text[i]);
        }
        // start is recovered from the node depth. With names "AB" and "B" and the text "AB", the
        // byte at 1 reports "AB" from 0, then "B" from 1.
        for (std::uint32_t named = firstNamed_[state]; named != NONE; named = nodes_[named].nextName)
            found(nodes_[named].entry, i + 1 - nodes_[named].depth, i + 1);
    }
}

std::uint32_t MacroNameIndex::nextState(std::uint32_t state, char c) const {
    for (;;) {
        if (auto next = child(state, c)) return *next;
        if (state == ROOT) return ROOT;
        state = nodes_[state].fallback;
    }
}

void MacroNameIndex::firstMatches(std::string_view text,
                                  std::vector<std::optional<MacroMatch>>& matches) const {
    std::vector<std::uint32_t> entries;
    firstEntries(text, entries);
    matches.assign(text.size(), std::nullopt);
    for (std::size_t start = 0; start < text.size(); ++start)
        if (entries[start] != NO_ENTRY)
            matches[start] = MacroMatch{entries[start], start + entryLengths_[entries[start]]};
}

void MacroNameIndex::firstEntries(std::string_view text, std::vector<std::uint32_t>& entries) const {
    // The walk sets every position itself.
    entries.resize(text.size());
    // On failure the walk has written only some positions, so they are reset before the automaton
    // runs.
    if (nodes_.size() <= DENSE_NODES && walkFromEachStart(text, entries)) return;
    entries.assign(text.size(), NO_ENTRY);
    forEachOccurrence(text, [&](std::uint32_t entry, std::size_t start, std::size_t) {
        // An automaton run can report several names starting at one position, and the lowest entry
        // number wins.
        if (entry < entries[start]) entries[start] = entry;
    });
}

bool MacroNameIndex::walkFromEachStart(std::string_view text,
                                       std::vector<std::uint32_t>& entries) const {
    // Most lines hold a name start or two, and a short walk down the tree from
    // each beats a step of the automaton on every byte; names that share long
    // runs with the text make the walks long, and the automaton takes over.
    std::size_t stepsLeft = 4 * text.size() + 64;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t start = 0; start < text.size(); ++start) {
        // The root's row is the first 256 slots, so this is the child for the start byte.
        std::uint32_t node = denseEdges_[bytes[start]];
        entries[start] = NO_ENTRY;
        if (node == NONE) continue;
        std::uint32_t best = NO_ENTRY;
        for (std::size_t at = start + 1;; ++at) {
            // The entry is checked before each step, so a name ending at the last byte is still
            // counted when the loop breaks at the end of the text.
            if (nodes_[node].entry < best) best = nodes_[node].entry;
            if (at == text.size()) break;
            if (stepsLeft == 0) return false;
            --stepsLeft;
            node = denseEdges_[node * 256 + bytes[at]];
            if (node == NONE) break;
        }
        entries[start] = best;
    }
    return true;
}

bool MacroNameIndex::containsOtherName(std::string_view text) const {
    bool found = false;
    forEachOccurrence(text, [&](std::uint32_t, std::size_t start, std::size_t end) {
        // A match covering the whole text is the entry's own name and is not counted.
        if (start != 0 || end != text.size()) found = true;
    });
    return found;
}

void MacroTable::add(MacroDefinition definition) {
    // The entry number is the position the definition is about to take, so entry numbers follow
    // table order.
    index_.insert(definition.name, static_cast<std::uint32_t>(entries_.size()));
    entries_.push_back(std::move(definition));
}

bool MacroTable::nameContainsOtherName(std::uint32_t entry) const {
    return index_.containsOtherName(entries_[entry].name);
}

}  // namespace vortel
