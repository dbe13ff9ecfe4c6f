#pragma once
// Later passes meet the same statements again, and most of them read the same
// symbols with the same values at the same location counter. This keeps, for
// every machine instruction that a pass wrote with all operands known, the
// records its expressions read (value, kind and known flag as they were) and
// the word it made. A later pass that finds every one of them unchanged writes
// the word without parsing the statement again; any difference, or a line with
// no record, goes through the encoder as before.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/large_pages.h"
#include "platform/output_file.h"
#include "symbols/assembly_state.h"
#include "symbols/diagnostics.h"

namespace vortel {

class StatementReuse {
public:
    // Records stop once they would take more than `budgetBytes`; the lines
    // after that are encoded in every pass.
    explicit StatementReuse(std::size_t budgetBytes) : budgetBytes_(budgetBytes) {}

    // Called before each pass; only the first pass adds records.
    void startPass();

    // Encodes the statement of stream line `lineIndex` (counted from 0 in the
    // pass, marker lines included) like encodeLine, reusing its record when
    // every input is as it was.
    DiagnosticCode encode(AssemblyState& state, std::uint32_t lineIndex, std::uint32_t& pc,
                          std::string_view line, std::size_t position, OutputFile& output);

    std::size_t recordCount() const { return entries_.size(); }
    std::size_t reuseCount() const { return reused_; }

private:
    // A record as the statement read it: its index, kind and known flag in
    // one word, beside its value.
    struct Reference {
        std::uint32_t key;
        std::uint32_t value;
    };
    enum EntryFlags : std::uint8_t {
        ALL_KNOWN_READ = 1,  // the result depends on allKnown
        ALL_KNOWN = 2,
        EXPR_REGISTER = 4,
        EXPR_INDIRECT = 8,
        EXPR_COP0 = 16,
        DEAD = 32,  // a later run of the statement read other records
        NO_EXPRESSION = 64,  // no operand was evaluated, so the result fields were left alone
    };
    // An entry's references follow those of the entries before it, so the
    // walk through the entries keeps their start instead of each entry.
    struct Entry {
        std::uint32_t lineIndex;
        std::uint32_t pc;
        std::uint32_t word;
        DiagnosticCode exprErrorCode;
        std::uint8_t flags;
        std::uint8_t referenceCount;
    };

    void reserveBudget();
    Entry* entryFor(std::uint32_t lineIndex);
    bool stillHolds(const AssemblyState& state, const Entry& entry, std::uint32_t pc) const;
    void replay(AssemblyState& state, const Entry& entry, std::uint32_t& pc, OutputFile& output);
    void remember(const AssemblyState& state, Entry& entry, std::uint32_t pc, std::uint32_t word,
                  std::uint8_t inputFlags, std::uint32_t firstReference);
    bool roomForMore() const;
    bool fitsReferences() const;

    std::size_t budgetBytes_;
    bool recording_ = false;
    bool firstPass_ = true;
    // Reserved whole before the first pass: growing them would copy tens of
    // megabytes, and each new small page costs a fault.
    std::vector<Entry, LargePageAllocator<Entry>> entries_;
    std::vector<Reference, LargePageAllocator<Reference>> references_;
    ExpressionLog log_;  // what the statement being encoded reads
    std::size_t cursor_ = 0;
    std::size_t cursorReference_ = 0;  // the first reference of entries_[cursor_]
    std::size_t reused_ = 0;
};

}  // namespace vortel
