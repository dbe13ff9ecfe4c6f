#include "encoder/opcode_table.h"

#include <algorithm>

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// Every name packed into two words, its folded bytes from the lowest up; no
// name byte is NUL, so equal keys mean equal names. Names are shorter than
// LENGTHS.
constexpr std::size_t LENGTHS = 16;

struct NameKey {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    constexpr bool operator==(const NameKey&) const = default;
    constexpr bool empty() const { return low == 0; }
};

constexpr bool namesFitTheKeys() {
    for (const OpcodeEntry& entry : OPCODES)
        if (entry.name.size() - 1 >= LENGTHS) return false;
    return true;
}
static_assert(namesFitTheKeys());

constexpr void packByte(NameKey& key, char folded, std::size_t at) {
    const std::uint64_t byte = std::uint64_t{static_cast<unsigned char>(folded)} << (8 * (at & 7));
    if (at < 8) key.low |= byte;
    else key.high |= byte;
}

constexpr NameKey packedName(const OpcodeEntry& entry) {
    NameKey key;
    for (std::size_t i = 0; i + 1 < entry.name.size(); ++i) packByte(key, entry.name[i], i);
    return key;
}

// Open addressing over the packed names, at most a third full.
constexpr std::size_t SLOTS = 1024;
static_assert(OPCODES.size() * 3 <= SLOTS);

constexpr std::size_t slotOf(const NameKey& key) {
    const std::uint64_t mixed = (key.low + key.high) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> 54) & (SLOTS - 1);
}

struct WordIndex {
    std::array<NameKey, SLOTS> keys{};  // an empty key marks an empty slot
    std::array<std::uint16_t, SLOTS> entries{};
};

constexpr void addRow(WordIndex& index, std::size_t row) {
    const NameKey key = packedName(OPCODES[row]);
    std::size_t at = slotOf(key);
    while (!index.keys[at].empty() && !(index.keys[at] == key)) at = (at + 1) & (SLOTS - 1);
    // A name met again keeps its first row, as the row-by-row lookup would.
    if (index.keys[at] == key) return;
    index.keys[at] = key;
    index.entries[at] = static_cast<std::uint16_t>(row);
}

constexpr bool isRspRow(std::size_t row) { return (OPCODES[row].flags & OPF_RSP) != 0; }

// The CPU's words, without the RSP's rows.
constexpr WordIndex buildCpuIndex() {
    WordIndex index;
    for (std::size_t row = 0; row < OPCODES.size(); ++row)
        if (!isRspRow(row)) addRow(index, row);
    return index;
}

// The RSP's rows first, so that its mfc0 and mtc0 win, then every other word,
// so that the words the RSP lacks are still recognised and refused by name.
constexpr WordIndex buildRspIndex() {
    WordIndex index;
    for (std::size_t row = 0; row < OPCODES.size(); ++row)
        if (isRspRow(row)) addRow(index, row);
    for (std::size_t row = 0; row < OPCODES.size(); ++row)
        if (!isRspRow(row)) addRow(index, row);
    return index;
}

constexpr WordIndex CPU_INDEX = buildCpuIndex();
constexpr WordIndex RSP_INDEX = buildRspIndex();

constexpr std::string_view rowName(std::size_t row) {
    return OPCODES[row].name.substr(0, OPCODES[row].name.size() - 1);
}

constexpr auto RSP_ACCEPTS = [] {
    std::array<bool, OPCODES.size()> accepts{};
    for (std::size_t row = 0; row < OPCODES.size(); ++row) {
        accepts[row] = isRspRow(row);
        for (const std::string_view word : RSP_SCALAR_WORDS)
            if (rowName(row) == word) accepts[row] = true;
    }
    return accepts;
}();

constexpr bool everyRspWordIsARow() {
    for (const std::string_view word : RSP_SCALAR_WORDS) {
        bool found = false;
        for (std::size_t row = 0; row < OPCODES.size(); ++row)
            if (rowName(row) == word) found = true;
        if (!found) return false;
    }
    return true;
}
static_assert(everyRspWordIsARow());

}  // namespace

// A name ending in its blank matches exactly when it equals the folded run of
// name characters at `position`, so the run is looked up whole.
bool acceptedOnRsp(std::size_t index) { return index < RSP_ACCEPTS.size() && RSP_ACCEPTS[index]; }

std::optional<OpcodeMatch> lookupOpcode(std::string_view line, std::size_t position,
                                        InstructionSet set) {
    NameKey key;
    std::size_t end = position;
    // Most names fit the first word; only longer ones fill the second.
    const std::size_t lowEnd = std::min(line.size(), position + 8);
    for (; end < lowEnd && isSymbolChar(line[end]); ++end)
        key.low |= std::uint64_t{static_cast<unsigned char>(foldLower(line[end]))} << (8 * (end - position));
    if (end == position) return std::nullopt;
    if (end == lowEnd && end < line.size() && isSymbolChar(line[end])) {
        const std::size_t highEnd = std::min(line.size(), position + LENGTHS - 1);
        for (; end < highEnd && isSymbolChar(line[end]); ++end)
            key.high |= std::uint64_t{static_cast<unsigned char>(foldLower(line[end]))}
                        << (8 * (end - position - 8));
        if (end < line.size() && isSymbolChar(line[end])) return std::nullopt;  // longer than any name
    }
    const WordIndex& index = set == InstructionSet::Rsp ? RSP_INDEX : CPU_INDEX;
    for (std::size_t at = slotOf(key); !index.keys[at].empty(); at = (at + 1) & (SLOTS - 1)) {
        if (!(index.keys[at] == key)) continue;
        const std::size_t row = index.entries[at];
        return OpcodeMatch{row, end, set == InstructionSet::Rsp && !RSP_ACCEPTS[row]};
    }
    return std::nullopt;
}

}  // namespace vortel
