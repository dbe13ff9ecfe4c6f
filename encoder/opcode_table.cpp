#include "encoder/opcode_table.h"

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// Every name packed into one word, its folded bytes from the lowest up; no name
// byte is NUL, so equal words mean equal names. Names are shorter than LENGTHS.
constexpr std::size_t LENGTHS = 8;

constexpr bool namesFitTheWords() {
    for (const OpcodeEntry& entry : OPCODE_TABLE)
        if (entry.name.size() - 1 >= LENGTHS) return false;
    return true;
}
static_assert(namesFitTheWords());

constexpr std::uint64_t packByte(char folded, std::size_t at) {
    return std::uint64_t{static_cast<unsigned char>(folded)} << (8 * at);
}

constexpr std::uint64_t packedName(const OpcodeEntry& entry) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i + 1 < entry.name.size(); ++i) key |= packByte(entry.name[i], i);
    return key;
}

// Open addressing over the packed names, at most a quarter full.
constexpr std::size_t SLOTS = 512;

constexpr std::size_t slotOf(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 55) & (SLOTS - 1);
}

struct WordIndex {
    std::array<std::uint64_t, SLOTS> keys{};  // 0 marks an empty slot
    std::array<std::uint8_t, SLOTS> entries{};
};

constexpr WordIndex buildWordIndex() {
    WordIndex index;
    for (std::size_t i = 0; i < OPCODE_COUNT; ++i) {
        const std::uint64_t key = packedName(OPCODE_TABLE[i]);
        std::size_t at = slotOf(key);
        while (index.keys[at] != 0 && index.keys[at] != key) at = (at + 1) & (SLOTS - 1);
        // A name met again keeps its first row, as the row-by-row lookup would.
        if (index.keys[at] == key) continue;
        index.keys[at] = key;
        index.entries[at] = static_cast<std::uint8_t>(i);
    }
    return index;
}

constexpr WordIndex WORD_INDEX = buildWordIndex();

}  // namespace

// A name ending in its blank matches exactly when it equals the folded run of
// name characters at `position`, so the run is looked up whole.
std::optional<OpcodeMatch> lookupOpcode(std::string_view line, std::size_t position) {
    std::uint64_t key = 0;
    std::size_t end = position;
    for (; end < line.size() && isSymbolChar(line[end]); ++end) {
        if (end - position == LENGTHS - 1) return std::nullopt;
        key |= packByte(foldLower(line[end]), end - position);
    }
    if (end == position) return std::nullopt;
    for (std::size_t at = slotOf(key); WORD_INDEX.keys[at] != 0; at = (at + 1) & (SLOTS - 1))
        if (WORD_INDEX.keys[at] == key) return OpcodeMatch{WORD_INDEX.entries[at], end};
    return std::nullopt;
}

}  // namespace vortel
