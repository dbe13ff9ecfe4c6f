/*
 * Builds the effect that reading a run of lines has on a sweep's line counter and file name, so a
 * block copy can update them in one step. followedBy folds each added line into its stretch's
 * effect, applyEffect replays that effect on the reader's counter, and the list spends a fixed
 * memory budget.
 */
#include "preprocessor/sweep_stretches.h"

namespace vortel {

LineEffect lineEffect(MarkerKind marker, std::string_view line, std::int32_t file) {
    // Every line read is counted first; a marker then acts on the counter.
    LineEffect effect;
    effect.steps = 1;
    switch (marker) {
    case MarkerKind::Expansion:
    case MarkerKind::ExpansionEnd:
        effect.setsIncrement = true;
        // Increment 0 keeps expansion lines from moving the line number; the end marker sets it
        // back to 1.
        effect.increment = marker == MarkerKind::ExpansionEnd ? 1 : 0;
        break;
    case MarkerKind::Line:
        effect.setsLine = true;
        effect.base = markerNumber(line);
        effect.steps = 0;
        break;
    case MarkerKind::File: effect.file = file; break;
    default: break;
    }
    return effect;
}

LineEffect followedBy(const LineEffect& first, const LineEffect& second) {
    LineEffect result;
    // The second run counts its lines with the increment the first one left.
    const bool knownIncrement = first.setsIncrement;
    // If the first run set the increment, the second run's steps become fixed: 5 steps add 5 after
    // increment 1 and nothing after 0. Otherwise they stay open, counted with the reader's
    // increment when applied.
    const std::uint32_t counted = knownIncrement ? second.steps * first.increment : 0;
    const std::uint32_t open = knownIncrement ? 0 : second.steps;
    if (second.setsLine) {
        result.setsLine = true;
        result.base = second.base + counted;
        result.steps = open;
    } else {
        result.setsLine = first.setsLine;
        result.base = first.base + second.base + counted;
        result.steps = first.steps + open;
    }
    result.setsIncrement = first.setsIncrement || second.setsIncrement;
    result.increment = second.setsIncrement ? second.increment : first.increment;
    result.file = second.file >= 0 ? second.file : first.file;
    return result;
}

void applyEffect(const LineEffect& effect, const StretchList& names, LineCounter& counter,
                 std::string& fileName) {
    const std::uint32_t start = effect.setsLine ? 0 : counter.lineNumber;
    counter.lineNumber = start + effect.base + effect.steps * counter.increment;
    if (effect.setsIncrement) counter.increment = effect.increment;
    if (effect.file >= 0) fileName = names.name(effect.file);
}

std::int32_t StretchList::addName(std::string_view name) {
    // Room stays for the record of the open stretch.
    const std::uint64_t cost = sizeof(std::string) + name.size() + sizeof(Stretch);
    // The cost includes one stretch record, so the open stretch can still be closed. After one
    // refusal the list stays full until cleared.
    if (full_ || budget_ - used_ < cost) {
        closeOpen();
        full_ = true;
        return -1;
    }
    used_ += cost - sizeof(Stretch);
    names_.emplace_back(name);
    return static_cast<std::int32_t>(names_.size() - 1);
}

void StretchList::closeOpen() {
    if (!open_) return;
    open_ = false;
    if (budget_ - used_ < sizeof(Stretch)) {
        full_ = true;
        return;
    }
    used_ += sizeof(Stretch);
    stretches_.push_back(current_);
}

}  // namespace vortel
