/*
 * Keeps, from the first pass, the word of each statement that encoded cleanly, together with the
 * symbol records its operands read, so that later passes can write the word without encoding it
 * again. Entries and references sit in two flat vectors in line order, and entryFor walks a cursor
 * through both as the line index rises. A word is replayed only while the program counter, the
 * recorded all-known flag and each read record still match; otherwise the line is encoded again,
 * and its entry is refreshed or marked dead.
 */
#include "assembler/statement_reuse.h"

#include <limits>
#include <new>

#include "encoder/line_encoder.h"

namespace vortel {

namespace {

// No diagnostic has this code; every evaluated operand overwrites it first.
constexpr DiagnosticCode NOT_EVALUATED = std::numeric_limits<DiagnosticCode>::min();

// A key packs the record index into bits 0 to 26, the kind into bits 27 to 30 and the known flag
// into bit 31. Index 5, kind 2 and known give 5 | 2<<27 | 1<<31; kinds of 16 or more do not fit,
// so statements that read them are never stored.
constexpr std::uint32_t INDEX_BITS = 27;
constexpr std::uint32_t KIND_LIMIT = 16;

std::uint32_t referenceKey(std::uint32_t index, const SymbolRecord& record) {
    return index | (std::uint32_t{record.kind} << INDEX_BITS) |
           (record.known ? 1u << (INDEX_BITS + 4) : 0u);
}

std::uint32_t indexOfKey(std::uint32_t key) { return key & ((1u << INDEX_BITS) - 1); }

}  // namespace

// The whole budget is only address space until it is used; where even that is
// limited, the records grow as they are made.
void StatementReuse::reserveBudget() {
    try {
        entries_.reserve(budgetBytes_ / sizeof(Entry));
        references_.reserve(budgetBytes_ / sizeof(Reference));
    } catch (const std::bad_alloc&) {
    }
}

void StatementReuse::startPass() {
    // Only the first pass records new entries; later passes check, replay or refresh the existing
    // ones, starting both cursors from the first entry.
    recording_ = firstPass_;
    if (firstPass_) reserveBudget();
    firstPass_ = false;
    cursor_ = 0;
    cursorReference_ = 0;
}

// Whether the records the statement read can be kept in a Reference each.
bool StatementReuse::fitsReferences() const {
    // referenceCount is a uint8, so a statement may read at most 255 records, and each index must
    // fit the 27 index bits of a key.
    if (log_.records.size() > std::numeric_limits<std::uint8_t>::max()) return false;
    for (const std::uint32_t index : log_.records) {
        if (index >= (1u << INDEX_BITS)) return false;
    }
    return true;
}

bool StatementReuse::roomForMore() const {
    // The new entry and all its references are counted against the budget, using the vectors'
    // sizes rather than their reserved capacity.
    return (entries_.size() + 1) * sizeof(Entry) + (references_.size() + log_.records.size()) *
                                                       sizeof(Reference) <=
           budgetBytes_;
}

StatementReuse::Entry* StatementReuse::entryFor(std::uint32_t lineIndex) {
    // Calls must come in rising lineIndex order within a pass. Each skipped entry adds its
    // referenceCount to cursorReference_, so that stays on the first reference of the entry under
    // the cursor, which a returned entry's references start from.
    while (cursor_ < entries_.size() && entries_[cursor_].lineIndex < lineIndex)
        cursorReference_ += entries_[cursor_++].referenceCount;
    if (cursor_ < entries_.size() && entries_[cursor_].lineIndex == lineIndex)
        return &entries_[cursor_];
    return nullptr;
}

bool StatementReuse::stillHolds(const AssemblyState& state, const Entry& entry,
                                std::uint32_t pc) const {
    if ((entry.flags & DEAD) != 0 || entry.pc != pc) return false;
    // The evaluator refuses register arithmetic only while everything is known.
    if ((entry.flags & ALL_KNOWN_READ) != 0 && ((entry.flags & ALL_KNOWN) != 0) != state.allKnown)
        return false;
    if (state.watchEnabled && pc == state.watchAddress) return false;
    // Each read record must still hold the stored value and produce the same key, which checks its
    // index, kind and known flag together.
    for (std::uint32_t i = 0; i < entry.referenceCount; ++i) {
        const Reference& reference = references_[cursorReference_ + i];
        const std::uint32_t index = indexOfKey(reference.key);
        const SymbolRecord& record = state.symbols[index];
        if (record.value != reference.value || record.kind >= KIND_LIMIT ||
            referenceKey(index, record) != reference.key)
            return false;
    }
    return true;
}

// The state the encoder leaves after an instruction whose operands were all known.
void StatementReuse::replay(AssemblyState& state, const Entry& entry, std::uint32_t& pc,
                            OutputFile& output) {
    // Replay leaves the state a fully known one-word statement would: one big-endian word written
    // and pc advanced by 4. The expression fields are restored only when the statement evaluated
    // an operand.
    state.lineKnown = true;
    state.firstUncertainOperand = 0;
    output.writeWordBigEndian(entry.word);
    pc += 4;
    ++reused_;
    if ((entry.flags & NO_EXPRESSION) != 0) return;
    state.exprError = false;
    state.exprErrorCode = entry.exprErrorCode;
    state.exprRegister = (entry.flags & EXPR_REGISTER) != 0;
    state.exprIndirect = (entry.flags & EXPR_INDIRECT) != 0;
    state.exprCop0 = (entry.flags & EXPR_COP0) != 0;
}

void StatementReuse::remember(const AssemblyState& state, Entry& entry, std::uint32_t pc,
                              std::uint32_t word, std::uint8_t inputFlags,
                              std::uint32_t firstReference) {
    entry.pc = pc;
    entry.word = word;
    entry.referenceCount = static_cast<std::uint8_t>(log_.records.size());
    entry.exprErrorCode = state.exprErrorCode;
    entry.flags = inputFlags;
    if ((inputFlags & NO_EXPRESSION) == 0) {
        if (state.exprRegister) entry.flags |= EXPR_REGISTER;
        if (state.exprIndirect) entry.flags |= EXPR_INDIRECT;
        if (state.exprCop0) entry.flags |= EXPR_COP0;
    }
    for (std::uint32_t i = 0; i < log_.records.size(); ++i) {
        const SymbolRecord& record = state.symbols[log_.records[i]];
        references_[firstReference + i] = {referenceKey(log_.records[i], record), record.value};
    }
}

DiagnosticCode StatementReuse::encode(AssemblyState& state, std::uint32_t lineIndex,
                                      std::uint32_t& pc, std::string_view line,
                                      std::size_t position, OutputFile& output) {
    Entry* entry = recording_ ? nullptr : entryFor(lineIndex);
    if (entry != nullptr && stillHolds(state, *entry, pc)) {
        replay(state, *entry, pc, output);
        return DIAG_OK;
    }
    if (entry == nullptr && !recording_) return encodeLine(state, pc, line, position, output);

    const std::uint32_t pcBefore = pc;
    std::uint8_t inputFlags = 0;
    if (state.allKnown) inputFlags |= ALL_KNOWN;
    log_.records.clear();
    log_.readAllKnown = false;
    const DiagnosticCode errorCodeBefore = state.exprErrorCode;
    // If NOT_EVALUATED is still in place after encoding, no operand was evaluated. The earlier
    // error code is then restored and the entry marked NO_EXPRESSION, so that replay leaves the
    // expression state alone.
    state.exprErrorCode = NOT_EVALUATED;
    // The log collects each symbol record read while encoding, and it is detached right after so
    // that no other line is logged.
    state.expressionLog = &log_;
    EncodedWord encoded;
    const DiagnosticCode code = encodeLine(state, pc, line, position, output, encoded);
    state.expressionLog = nullptr;
    if (log_.readAllKnown) inputFlags |= ALL_KNOWN_READ;
    if (state.exprErrorCode == NOT_EVALUATED) {
        state.exprErrorCode = errorCodeBefore;
        inputFlags |= NO_EXPRESSION;
    }
    bool reusable = code == DIAG_OK && encoded.written && fitsReferences();
    for (const std::uint32_t index : log_.records) {
        if (state.symbols[index].kind >= KIND_LIMIT) reusable = false;
    }

    // An entry is refreshed in place only when the statement reads as many records as before,
    // because its references occupy fixed slots ahead of the next entry's. A different count marks
    // it DEAD, so stillHolds rejects it from then on.
    if (entry != nullptr) {
        // The statement reads the same names every time it gets through.
        if (reusable && log_.records.size() == entry->referenceCount)
            remember(state, *entry, pcBefore, encoded.word, inputFlags, cursorReference_);
        else if (reusable)
            entry->flags |= DEAD;
        return code;
    }
    // New entries are made only while recording, and only for reusable statements within the
    // budget. The references vector is grown first so that remember can fill the new slots.
    if (!reusable || !roomForMore()) return code;
    const auto firstReference = static_cast<std::uint32_t>(references_.size());
    references_.resize(references_.size() + log_.records.size());
    entries_.push_back(Entry{lineIndex, 0, 0, 0, 0, 0});
    remember(state, entries_.back(), pcBefore, encoded.word, inputFlags, firstReference);
    return code;
}

}  // namespace vortel
