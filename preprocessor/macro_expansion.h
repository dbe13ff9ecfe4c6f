#pragma once
// One expansion sweep: copies the stream, replacing every macro invocation by
// the macro's body. Text an invocation writes is searched by the next sweep.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "preprocessor/macro_observer.h"
#include "preprocessor/macro_table.h"
#include "preprocessor/sweep_stretches.h"
#include "symbols/diagnostics.h"

namespace vortel {

// The output of one sweep with a bound on its size: an expansion that keeps
// growing must not fill the disk before the sweep bound is reached. Writes past
// the bound are dropped and remembered.
class SweepOutput {
public:
    SweepOutput(TextWriter& writer, std::uint64_t byteLimit) : writer_(writer), limit_(byteLimit) {}
    void write(std::string_view text) {
        if (overLimit_) return;
        if (text.size() > limit_ - written_) {
            overLimit_ = true;
            return;
        }
        written_ += text.size();
        writer_.write(text);
    }
    void writeLine(std::string_view text) {
        if (!overLimit_ && text.size() < limit_ - written_) {
            written_ += text.size() + 1;
            writer_.writeLine(text);
            return;
        }
        write(text);
        write("\n");
    }
    bool overLimit() const { return overLimit_; }
    // Bytes written so far: the offset in the stream of the next byte.
    std::uint64_t written() const { return written_; }
    bool fits(std::uint64_t bytes) const { return !overLimit_ && bytes <= limit_ - written_; }

    // What may still be written.
    std::uint64_t room() const { return overLimit_ ? 0 : limit_ - written_; }
    // A write was refused before it reached here: nothing more goes out.
    void refuse() { overLimit_ = true; }

private:
    TextWriter& writer_;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    bool overLimit_ = false;
};

struct SweepResult {
    std::uint32_t expansions = 0;
    bool copiedMacrosMarker = false;  // a "#m" line went to the output
    std::uint64_t blockBytes = 0;     // copied as stretches, without reading lines
};

struct ArgumentList {
    std::vector<std::string_view> arguments;
    std::size_t end = 0;  // just after the closing ')', or the end of the line
};

// Splits an argument list that starts just after its '('. Commas inside nested
// parentheses belong to the argument; a list without its ')' ends with the line.
ArgumentList splitArguments(std::string_view line, std::size_t start);
// The same into a list whose room is kept from one invocation to the next.
void splitArguments(std::string_view line, std::size_t start, ArgumentList& list);

// 0 on success, nonzero after a diagnostic. With stretches, the ones the sweep
// before recorded are copied as blocks, and this sweep's are recorded.
int expandMacros(const MacroTable& table, SweepResult& result, TextReader& input,
                 SweepOutput& output, bool firstSweep, Diagnostics& diagnostics,
                 MacroObserver* observer = nullptr, SweepStretches stretches = {});

}  // namespace vortel
