/*
 * Builds and searches the symbol table. append stores each name folded with a trailing blank.
 * Records below 107 go into a small hash index and a packed-name index, and later ones go into a
 * growable label index, so the built-ins must be appended before any label. findSymbol first tries
 * the record after its last answer, then hashes the word and asks findFolded, which checks the
 * built-ins before the labels so the earliest match wins. Every append also updates
 * repeatedNames_, usedBytes_ and longestName_.
 */
#include "symbols/symbol_table.h"

#include <algorithm>
#include <array>

namespace vortel {

namespace {

// Records 0 to 105 in index order; "pc" (record 106) follows them.
constexpr std::array<const char*, 106> BUILTIN_REGISTER_NAMES{
    // 0-31: conventional names
    "r0", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra",
    // 32-63: "zero" and the numbered names
    "zero", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "r13",
    "r14", "r15", "r16", "r17", "r18", "r19", "r20", "r21", "r22", "r23", "r24", "r25", "r26",
    "r27", "r28", "r29", "r30", "r31",
    // 64-73: two-digit names of registers 0 to 9
    "r00", "r01", "r02", "r03", "r04", "r05", "r06", "r07", "r08", "r09",
    // 74-105: COP0 registers
    "index", "random", "entrylo0", "entrylo1", "context", "pagemask", "wired", "c07", "badvaddr",
    "count", "entryhi", "compare", "status", "cause", "epc", "previd", "config", "lladdr",
    "watchlo", "watchhi", "xcontext", "c21", "c22", "c23", "c24", "c25", "perr", "cacheerr",
    "taglo", "taghi", "errorepc", "c31"};

// Record index where each group of names starts; addBuiltinSymbols subtracts it, so record 40 "r8"
// is register 40 - 32 = 8.
constexpr std::uint32_t FIRST_NUMBERED_GPR = 32;
constexpr std::uint32_t FIRST_TWO_DIGIT_GPR = 64;
constexpr std::uint32_t FIRST_COP0 = 74;

}  // namespace

// Success comes only on reaching the stored blank while the text holds NUL, a blank or ':'. For
// example, "A0:" against "a0 " folds 'A', matches '0', then meets ':' and gives {true, 2}. A
// stored name without a blank never matches.
NameMatch matchSymbolName(std::string_view text, std::size_t start, std::string_view storedName) {
    std::size_t position = start;
    for (char stored : storedName) {
        const char c = charAt(text, position);
        if (!isSymbolChar(c) && stored == ' ') return {true, position};
        if (foldLower(c) != stored) return {false, position};
        ++position;
    }
    return {false, position};
}

std::string foldedNameAt(std::string_view text, std::size_t start) {
    std::string name;
    for (std::size_t i = start; i < text.size() && isSymbolChar(text[i]); ++i)
        name.push_back(foldLower(text[i]));
    return name;
}

namespace {

std::uint64_t hashFolded(std::string_view foldedName) {
    NameHash hash;
    for (char c : foldedName) hash.add(c);
    return hash.value();
}

// Byte i goes to bits 8i to 8i+7, so "ra" packs to 'r' | 'a' << 8. Bytes past SHORT_NAME_LENGTH
// are dropped, which is why append packs only names of one to eight bytes.
std::uint64_t packShortName(std::string_view foldedName) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < foldedName.size() && i < SHORT_NAME_LENGTH; ++i)
        key |= std::uint64_t{static_cast<unsigned char>(foldedName[i])} << (8 * i);
    return key;
}

// The low bits of the hash choose the starting slot, so the slot keeps the upper half as a tag for
// rejecting most other names without reading a record.
std::uint32_t slotTag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// Removes the blank every record name carries, giving the same text that was hashed at append.
std::string_view withoutBlank(const std::string& storedName) {
    return std::string_view(storedName).substr(0, storedName.size() - 1);
}

}  // namespace

// The slot count stays a power of two, which the masking in insert and find needs. For example,
// expected 300 needs at least 600 slots, so 256 doubles to 512 and then to 1024; expected 0 still
// gives 256.
void SymbolTable::SlotIndex::reset(std::size_t expected) {
    // At most half full, so probe runs stay short.
    std::size_t slotCount = 256;
    while (slotCount < 2 * expected) slotCount *= 2;
    slots_.assign(slotCount, 0);
}

// This needs a free slot, which append ensures by checking full() first. Storing index + 1 lets a
// zero word mean empty even for record 0.
void SymbolTable::SlotIndex::insert(std::uint64_t hash, std::uint32_t index) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = (std::uint64_t{slotTag(hash)} << 32) | (std::uint64_t{index} + 1);
}

// Uses linear probing over 256 slots. A key already present keeps its first index, and one byte
// holds the index because only records below 107 are inserted.
void SymbolTable::ShortNameIndex::insert(std::uint64_t key, std::uint32_t index) {
    std::size_t at = slotOf(key);
    for (; keys_[at] != 0; at = (at + 1) & MASK)
        if (keys_[at] == key) return;  // the earlier record keeps the name
    keys_[at] = key;
    indices_[at] = static_cast<std::uint8_t>(index);
}

// labelSlots_ is sized for the labels beyond the built-ins, so capacity 1107 expects 1000 labels
// and gets 2048 slots.
void SymbolTable::allocate(std::uint32_t capacity) {
    records_.clear();
    repeatedNames_ = false;
    nextGuess_ = 0;
    records_.reserve(capacity);
    builtinSlots_.reset(BUILTIN_SYMBOLS);
    builtinShortNames_.reset();
    builtinsShort_ = true;
    labelSlots_.reset(capacity > BUILTIN_SYMBOLS ? capacity - BUILTIN_SYMBOLS : 0);
    usedBytes_.clear();
    capacity_ = capacity;
    longestName_ = 0;
}

// Runs when the new label would pass half full. The label is already in records_, so this loop
// enters it and append does not. For example, the 129th label in 256 slots calls reset(258), which
// gives 1024 slots.
void SymbolTable::reindexLabels() {
    const std::size_t labels = records_.size() - BUILTIN_SYMBOLS;
    labelSlots_.reset(2 * labels);
    // Re-entered in record order, which keeps earlier records first on every probe run.
    for (std::uint32_t i = BUILTIN_SYMBOLS; i < records_.size(); ++i)
        labelSlots_.insert(hashFolded(withoutBlank(records_[i].name)), i);
}

void SymbolTable::append(std::string_view foldedName, std::uint32_t value, std::uint16_t kind,
                         bool known) {
    // The lookup runs before the new record exists, so only an earlier record with the same name
    // sets repeatedNames_; that turns off findSymbol's guess until allocate.
    if (!repeatedNames_ && findExact(foldedName)) repeatedNames_ = true;
    SymbolRecord record;
    record.name.reserve(foldedName.size() + 1);
    record.name.append(foldedName);
    record.name.push_back(' ');
    record.value = value;
    record.kind = kind;
    record.known = known;
    records_.push_back(std::move(record));
    const auto index = static_cast<std::uint32_t>(records_.size() - 1);
    // A built-in that is empty or longer than eight bytes clears builtinsShort_, so callers can no
    // longer rely on findPackedBuiltin alone.
    if (index < BUILTIN_SYMBOLS) {
        if (builtinSlots_.full(index + 1)) builtinSlots_.reset(BUILTIN_SYMBOLS);
        builtinSlots_.insert(hashFolded(foldedName), index);
        if (foldedName.empty() || foldedName.size() > SHORT_NAME_LENGTH)
            builtinsShort_ = false;
        else
            builtinShortNames_.insert(packShortName(foldedName), index);
    } else if (labelSlots_.full(index + 1 - BUILTIN_SYMBOLS)) {
        reindexLabels();
    } else {
        labelSlots_.insert(hashFolded(foldedName), index);
    }
    for (char c : foldedName) usedBytes_.add(c);
    if (foldedName.size() > longestName_) longestName_ = foldedName.size();
    // Grows capacity_ when more records arrive than allocate planned for.
    if (records_.size() > capacity_) capacity_ = static_cast<std::uint32_t>(records_.size());
}

// On an empty table this gives 107 records, so labels start at 107. For example, "r05" (record 69)
// is GPR 69 - 64 = 5 and "status" (record 86) is COP0 86 - 74 = 12.
void SymbolTable::addBuiltinSymbols() {
    for (std::uint32_t i = 0; i < BUILTIN_REGISTER_NAMES.size(); ++i) {
        std::uint32_t number = i;
        std::uint16_t kind = SYMBOL_GPR;
        if (i >= FIRST_COP0) {
            number = i - FIRST_COP0;
            kind = SYMBOL_COP0;
        } else if (i >= FIRST_TWO_DIGIT_GPR) {
            number = i - FIRST_TWO_DIGIT_GPR;
        } else if (i >= FIRST_NUMBERED_GPR) {
            number = i - FIRST_NUMBERED_GPR;
        }
        append(BUILTIN_REGISTER_NAMES[i], number, kind, true);
    }
    append("pc", 0, SYMBOL_VALUE, true);
}

std::uint32_t SymbolTable::appendLabel(std::string_view foldedName) {
    append(foldedName, 0, SYMBOL_VALUE, false);
    return static_cast<std::uint32_t>(records_.size() - 1);
}

std::optional<std::uint32_t> SymbolTable::findSymbol(std::string_view text,
                                                     std::size_t start) const {
    // Labels are defined in the order they were loaded, so the record after the
    // last one found is the likely answer, and it is still in the cache. With
    // no name twice in the table, a record that matches is the first match.
    if (!repeatedNames_ && nextGuess_ < records_.size()) {
        // The guess counts only if its whole name matched and the text then ends the word, so the
        // guess "loop " fails on "loop2" at '2'; length > 0 excludes an empty name.
        const std::string& name = records_[nextGuess_].name;
        const std::size_t length = name.size() - 1;
        std::size_t i = 0;
        while (i < length && foldLower(charAt(text, start + i)) == name[i]) ++i;
        if (length > 0 && i == length && !isSymbolChar(charAt(text, start + length)))
            return nextGuess_++;
    }
    // After a missed guess this hashes the whole run of name characters and searches both indices;
    // a hit moves the guess to the next record.
    NameHash hash;
    std::size_t end = start;
    for (; end < text.size() && isSymbolChar(text[end]); ++end) hash.add(foldLower(text[end]));
    const auto found = findFolded(text, start, end - start, hash.value());
    if (found) nextGuess_ = *found + 1;
    return found;
}

// An empty name finds nothing because findFolded rejects length 0.
std::optional<std::uint32_t> SymbolTable::findExact(std::string_view foldedName) const {
    return findFolded(foldedName, 0, foldedName.size(), hashFolded(foldedName));
}

}  // namespace vortel
