#include "preprocessor/macro_table.h"

namespace vortel {

namespace {
std::uint64_t edgeKey(std::uint32_t node, char c) {
    return (static_cast<std::uint64_t>(node) << 8) | static_cast<unsigned char>(c);
}
}  // namespace

TextMatch matchTextAt(std::string_view text, std::size_t position, std::string_view pattern) {
    if (position > text.size() || text.size() - position < pattern.size()) return {};
    if (text.substr(position, pattern.size()) != pattern) return {};
    return {true, position + pattern.size()};
}

std::optional<std::uint32_t> MacroNameIndex::child(std::uint32_t node, char c) const {
    auto found = edges_.find(edgeKey(node, c));
    if (found == edges_.end()) return std::nullopt;
    return found->second;
}

void MacroNameIndex::insert(std::string_view name, std::uint32_t entry) {
    std::uint32_t node = ROOT;
    for (char c : name) {
        auto [edge, added] =
            edges_.try_emplace(edgeKey(node, c), static_cast<std::uint32_t>(entryAtNode_.size()));
        if (added) entryAtNode_.push_back(NO_ENTRY);
        node = edge->second;
    }
    if (entryAtNode_[node] == NO_ENTRY) entryAtNode_[node] = entry;
}

std::optional<std::uint32_t> MacroNameIndex::find(std::string_view name) const {
    std::uint32_t node = ROOT;
    for (char c : name) {
        auto next = child(node, c);
        if (!next) return std::nullopt;
        node = *next;
    }
    if (entryAtNode_[node] == NO_ENTRY) return std::nullopt;
    return entryAtNode_[node];
}

std::vector<MacroMatch> MacroNameIndex::matchesAt(std::string_view text,
                                                  std::size_t position) const {
    std::vector<MacroMatch> matches;
    std::uint32_t node = ROOT;
    for (std::size_t i = position; i < text.size(); ++i) {
        auto next = child(node, text[i]);
        if (!next) break;
        node = *next;
        if (entryAtNode_[node] != NO_ENTRY) matches.push_back({entryAtNode_[node], i + 1});
    }
    return matches;
}

std::optional<MacroMatch> MacroNameIndex::firstMatchAt(std::string_view text,
                                                       std::size_t position) const {
    std::optional<MacroMatch> best;
    std::uint32_t node = ROOT;
    for (std::size_t i = position; i < text.size(); ++i) {
        auto next = child(node, text[i]);
        if (!next) break;
        node = *next;
        const std::uint32_t entry = entryAtNode_[node];
        if (entry != NO_ENTRY && (!best || entry < best->entry)) best = MacroMatch{entry, i + 1};
    }
    return best;
}

void MacroTable::add(MacroDefinition definition) {
    index_.insert(definition.name, static_cast<std::uint32_t>(entries_.size()));
    entries_.push_back(std::move(definition));
}

bool MacroTable::nameContainsOtherName(std::uint32_t entry) const {
    const std::string& name = entries_[entry].name;
    for (std::size_t start = 0; start < name.size(); ++start)
        for (const MacroMatch& match : index_.matchesAt(name, start))
            if (match.entry != entry) return true;
    return false;
}

}  // namespace vortel
