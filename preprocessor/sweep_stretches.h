#pragma once
// Stretches of a sweep's output that the next sweep would copy unchanged, so
// that it can copy them as blocks instead of reading them line by line. The
// macro table is the same in every sweep, so a line that holds no invocation
// now holds none in the next sweep either, as long as that sweep reads it as
// the same line: shorter than the read limit, no carriage return before its
// line end, and not in the text of a macros-only include.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/stream_markers.h"

namespace vortel {

// What reading a run of lines does to a sweep's line counter and file name, so
// that a block copy leaves them as reading line by line would have.
struct LineEffect {
    std::uint32_t base = 0;   // added to the line number, or its new value after "#l"
    std::uint32_t steps = 0;  // lines counted with the increment in force before the run
    std::int32_t file = -1;   // the last "#f" name of the run (index into the names)
    bool setsLine = false;
    bool setsIncrement = false;
    std::uint8_t increment = 0;
};

// The effect of reading one line: a text line, or a marker the sweep copies.
LineEffect lineEffect(MarkerKind marker, std::string_view line, std::int32_t file);
// The effect of reading `first`, then `second`.
LineEffect followedBy(const LineEffect& first, const LineEffect& second);

struct Stretch {
    std::uint64_t start = 0;  // byte offset in the stream
    std::uint64_t bytes = 0;  // whole lines, line ends included
    LineEffect effect;
};

// The stretches of one stream in order, within a memory budget; once it is
// spent, what follows is left to be read line by line.
class StretchList {
public:
    explicit StretchList(std::uint64_t budgetBytes = 0) : budget_(budgetBytes) {}
    void clear() {
        stretches_.clear();
        names_.clear();
        used_ = 0;
        full_ = false;
        open_ = false;
    }
    bool enabled() const { return budget_ != 0; }

    // A line the next sweep would copy unchanged, at `start` in this stream.
    void addLine(std::uint64_t start, std::uint64_t bytes, const LineEffect& effect) {
        if (full_) return;
        if (open_ && start == current_.start + current_.bytes) {
            current_.bytes += bytes;
            current_.effect = followedBy(current_.effect, effect);
            return;
        }
        closeOpen();
        current_ = Stretch{start, bytes, effect};
        open_ = true;
    }
    // The same for a text line, which only counts, and for "#e" or "#s", which
    // count and then set the increment: the lines most streams are made of.
    void addTextLine(std::uint64_t start, std::uint64_t bytes) {
        if (!extendOpen(start, bytes)) return addLine(start, bytes, LineEffect{0, 1});
        countOne();
    }
    void addCountSwitch(std::uint64_t start, std::uint64_t bytes, std::uint8_t increment) {
        if (!extendOpen(start, bytes)) {
            LineEffect effect{0, 1};
            effect.setsIncrement = true;
            effect.increment = increment;
            return addLine(start, bytes, effect);
        }
        countOne();
        current_.effect.setsIncrement = true;
        current_.effect.increment = increment;
    }
    // A line the next sweep must read itself: it ends the open stretch.
    void breakHere() { closeOpen(); }
    // Keeps a "#f" name for the effects; -1 when the budget is spent.
    std::int32_t addName(std::string_view name);
    // Closes the open stretch; call once the stream is complete.
    void finish() { closeOpen(); }

    const std::vector<Stretch>& stretches() const { return stretches_; }
    const std::string& name(std::int32_t index) const { return names_[static_cast<std::size_t>(index)]; }
    bool full() const { return full_; }

private:
    void closeOpen();
    bool extendOpen(std::uint64_t start, std::uint64_t bytes) {
        if (full_ || !open_ || start != current_.start + current_.bytes) return false;
        current_.bytes += bytes;
        return true;
    }
    void countOne() {
        LineEffect& effect = current_.effect;
        if (effect.setsIncrement)
            effect.base += effect.increment;
        else
            ++effect.steps;
    }

    std::uint64_t budget_;
    std::uint64_t used_ = 0;
    bool full_ = false;
    bool open_ = false;
    Stretch current_;
    std::vector<Stretch> stretches_;
    std::vector<std::string> names_;
};

// The stretches a sweep reads (recorded by the sweep before it) and those it
// records for the next one. Either may be absent.
struct SweepStretches {
    const StretchList* previous = nullptr;
    StretchList* next = nullptr;
};

// Applies an effect as reading its lines one by one would.
void applyEffect(const LineEffect& effect, const StretchList& names, LineCounter& counter,
                 std::string& fileName);

}  // namespace vortel
