#include "encoder/opcode_table.h"

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// The entries grouped by first letter and length, each group in table order,
// so a lookup compares only the names that can match and still meets them in
// the order the table gives. Names are shorter than LENGTHS characters.
constexpr std::size_t LENGTHS = 8;

struct WordIndex {
    std::array<std::uint8_t, OPCODE_COUNT> entries{};
    std::array<std::uint8_t, 256 * LENGTHS + 1> start{};  // group g: [start[g], start[g + 1])
};

constexpr std::size_t groupOf(unsigned char first, std::size_t length) {
    return first * LENGTHS + length;
}

constexpr bool namesFitTheGroups() {
    for (const OpcodeEntry& entry : OPCODE_TABLE)
        if (entry.name.size() - 1 >= LENGTHS) return false;
    return true;
}
static_assert(namesFitTheGroups());

constexpr WordIndex buildWordIndex() {
    WordIndex index;
    std::array<std::uint8_t, 256 * LENGTHS> counts{};
    const auto group = [](const OpcodeEntry& entry) {
        return groupOf(static_cast<unsigned char>(entry.name[0]), entry.name.size() - 1);
    };
    for (const OpcodeEntry& entry : OPCODE_TABLE) ++counts[group(entry)];
    for (std::size_t g = 0; g < counts.size(); ++g)
        index.start[g + 1] = static_cast<std::uint8_t>(index.start[g] + counts[g]);
    std::array<std::uint8_t, 256 * LENGTHS> filled{};
    for (std::size_t i = 0; i < OPCODE_COUNT; ++i) {
        const std::size_t g = group(OPCODE_TABLE[i]);
        index.entries[index.start[g] + filled[g]++] = static_cast<std::uint8_t>(i);
    }
    return index;
}

constexpr WordIndex WORD_INDEX = buildWordIndex();

}  // namespace

// A name ending in its blank matches exactly when it equals the folded run of
// name characters at `position`, so only names of that run's length are compared.
std::optional<OpcodeMatch> lookupOpcode(std::string_view line, std::size_t position) {
    std::size_t end = position;
    while (end < line.size() && isSymbolChar(line[end])) ++end;
    const std::size_t length = end - position;
    if (length == 0 || length >= LENGTHS) return std::nullopt;
    const std::size_t g = groupOf(static_cast<unsigned char>(foldLower(line[position])), length);
    for (std::size_t k = WORD_INDEX.start[g]; k < WORD_INDEX.start[g + 1]; ++k) {
        const std::size_t entry = WORD_INDEX.entries[k];
        const std::string_view name = OPCODE_TABLE[entry].name;
        std::size_t i = 1;
        while (i < length && foldLower(line[position + i]) == name[i]) ++i;
        if (i == length) return OpcodeMatch{entry, end};
    }
    return std::nullopt;
}

}  // namespace vortel
