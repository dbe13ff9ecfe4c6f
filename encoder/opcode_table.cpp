#include "encoder/opcode_table.h"

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// The entries grouped by the first letter of their names, each group in table
// order, so a lookup tries only the few names that can match and still meets
// them in the order the table gives.
struct FirstLetterIndex {
    std::array<std::uint8_t, OPCODE_COUNT> entries{};
    std::array<std::uint8_t, 257> start{};  // group of byte b: entries[start[b], start[b + 1])
};

constexpr FirstLetterIndex buildFirstLetterIndex() {
    FirstLetterIndex index;
    std::array<std::uint8_t, 256> counts{};
    for (const OpcodeEntry& entry : OPCODE_TABLE)
        ++counts[static_cast<unsigned char>(entry.name[0])];
    for (std::size_t b = 0; b < 256; ++b)
        index.start[b + 1] = static_cast<std::uint8_t>(index.start[b] + counts[b]);
    std::array<std::uint8_t, 256> filled{};
    for (std::size_t i = 0; i < OPCODE_COUNT; ++i) {
        const auto b = static_cast<unsigned char>(OPCODE_TABLE[i].name[0]);
        index.entries[index.start[b] + filled[b]++] = static_cast<std::uint8_t>(i);
    }
    return index;
}

constexpr FirstLetterIndex FIRST_LETTER_INDEX = buildFirstLetterIndex();

}  // namespace

// A name ending in its blank matches exactly when it equals the folded run of
// name characters at `position`, so only names of that run's length are compared.
std::optional<OpcodeMatch> lookupOpcode(std::string_view line, std::size_t position) {
    std::size_t end = position;
    while (end < line.size() && isSymbolChar(line[end])) ++end;
    const std::size_t length = end - position;
    if (length == 0) return std::nullopt;
    const auto first = static_cast<unsigned char>(foldLower(line[position]));
    for (std::size_t k = FIRST_LETTER_INDEX.start[first]; k < FIRST_LETTER_INDEX.start[first + 1];
         ++k) {
        const std::size_t entry = FIRST_LETTER_INDEX.entries[k];
        const std::string_view name = OPCODE_TABLE[entry].name;
        if (name.size() != length + 1) continue;
        std::size_t i = 1;
        while (i < length && foldLower(line[position + i]) == name[i]) ++i;
        if (i == length) return OpcodeMatch{entry, end};
    }
    return std::nullopt;
}

}  // namespace vortel
