#include "preprocessor/macro_expansion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "preprocessor/source_lines.h"
#include "symbols/stream_markers.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// The text of one rewritten line, gathered before it goes out so that the next
// sweep's stretches can be judged from it. A piece past the output bound is
// dropped with all after it, as the output itself would; a long rewrite goes out
// in chunks and is then not judged.
class Rewrite {
public:
    void start(std::uint64_t room) {
        size_ = 0;
        room_ = room;
        dropped_ = false;
        whole_ = true;
    }
    void add(std::string_view piece, SweepOutput& output) {
        if (dropped_) return;
        if (piece.size() > room_ - size_) {
            dropped_ = true;
            return;
        }
        if (piece.size() > CAPACITY - size_) {
            flush(output);
            if (piece.size() > CAPACITY) {
                output.write(piece);
                room_ -= piece.size();
                return;
            }
        }
        std::memcpy(buffer_.get() + size_, piece.data(), piece.size());
        size_ += piece.size();
    }
    // Sends the rest out; the text stays for judging.
    void finish(SweepOutput& output) {
        output.write(text());
        if (dropped_) output.refuse();
    }
    bool whole() const { return whole_ && !dropped_; }
    std::string_view text() const { return std::string_view(buffer_.get(), size_); }

private:
    static constexpr std::size_t CAPACITY = 1 << 16;

    void flush(SweepOutput& output) {
        output.write(text());
        room_ -= size_;
        size_ = 0;
        whole_ = false;
    }

    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(CAPACITY);
    std::size_t size_ = 0;
    std::uint64_t room_ = 0;
    bool dropped_ = false;
    bool whole_ = true;
};

struct Sweep {
    const MacroTable& table;
    SweepResult& result;
    TextReader& input;
    SweepOutput& output;
    bool first;
    Diagnostics& diagnostics;
    LineCounter counter;
    std::string fileName;
    bool skipping = false;  // inside the text of a macros-only include
    std::vector<std::uint32_t> entries;  // the first name at each position of the current line
    ArgumentList arguments;                          // of the current invocation
    MacroObserver* observer = nullptr;
    SweepStretches stretches;
    std::size_t nextStretch = 0;         // in stretches.previous
    bool outputSkipping = false;         // the output's readers skip text here
    Rewrite rewrite;                     // of the current line
};

// Whether the next sweep reads the line as written: a longer one comes back in
// pieces and an empty line, and a carriage return before the line end is taken
// into it. (Lines read from the stream hold no NUL; the reader cuts them there.)
bool readsBackWhole(std::string_view line) {
    return line.size() < LINE_READ_LIMIT && (line.empty() || line.back() != '\r');
}

// Notes a line this sweep wrote at `start` that the next sweep copies as it is.
void noteCopiedLine(Sweep& sweep, std::uint64_t start, std::string_view line, MarkerKind marker) {
    StretchList& next = *sweep.stretches.next;
    if (sweep.outputSkipping || !readsBackWhole(line)) {
        next.breakHere();
        return;
    }
    if (marker == MarkerKind::Unknown) {
        next.addTextLine(start, line.size() + 1);
        return;
    }
    if (marker == MarkerKind::Expansion || marker == MarkerKind::ExpansionEnd) {
        next.addCountSwitch(start, line.size() + 1, marker == MarkerKind::ExpansionEnd ? 1 : 0);
        return;
    }
    std::int32_t file = -1;
    if (marker == MarkerKind::File && (file = next.addName(markerText(line))) < 0) {
        next.breakHere();
        return;
    }
    next.addLine(start, line.size() + 1, lineEffect(marker, line, file));
}

// The first position, blanks excepted, where some macro name starts.
std::optional<std::size_t> firstInvocation(const Sweep& sweep, std::string_view line) {
    for (std::size_t position = 0; position < line.size(); ++position)
        if (line[position] != ' ' && sweep.entries[position] != MacroTable::NO_ENTRY)
            return position;
    return std::nullopt;
}

bool holdsInvocation(Sweep& sweep, std::string_view line) {
    if (!sweep.table.mayHoldName(line)) return false;
    sweep.table.firstEntries(line, sweep.entries);
    return firstInvocation(sweep, line).has_value();
}

// Notes the lines a rewrite wrote from `start`: those without an invocation
// are copied by the next sweep like any other.
void noteRewrittenLines(Sweep& sweep, std::uint64_t start) {
    StretchList& next = *sweep.stretches.next;
    const std::string_view text = sweep.rewrite.text();
    if (!sweep.rewrite.whole() || sweep.outputSkipping) {
        next.breakHere();
        return;
    }
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        const std::size_t end = text.find('\n', lineStart);
        if (end == std::string_view::npos) {
            next.breakHere();
            return;
        }
        const std::string_view line = text.substr(lineStart, end - lineStart);
        if (charAt(line, 0) == '#' || line.find('\0') != std::string_view::npos ||
            holdsInvocation(sweep, line))
            next.breakHere();
        else
            noteCopiedLine(sweep, start + lineStart, line, MarkerKind::Unknown);
        lineStart = end + 1;
    }
}

// Where the rewrite goes on after an invocation, or the failure it reported.
struct Invocation {
    int failure = 0;
    std::size_t next = 0;
};

void writeBody(const MacroDefinition& macro, const std::vector<std::string_view>& arguments,
               Rewrite& rewrite, SweepOutput& output) {
    for (const BodyPiece& piece : macro.body) {
        switch (piece.kind) {
        case BodyPieceKind::Text: rewrite.add(piece.text, output); break;
        case BodyPieceKind::LineBreak: rewrite.add("\n", output); break;
        case BodyPieceKind::Parameter: rewrite.add(arguments[piece.parameter - 1], output); break;
        }
    }
}

Invocation invoke(const MacroMatch& match, std::string_view line, Sweep& sweep) {
    ++sweep.result.expansions;
    const MacroDefinition& macro = sweep.table[match.entry];
    if (sweep.observer != nullptr)
        sweep.observer->onInvocation(macro, line, match.end - macro.name.size(), match.end,
                                     sweep.counter.lineNumber, sweep.fileName);
    if (macro.parameterCount == 0) {
        writeBody(macro, {}, sweep.rewrite, sweep.output);
        return {0, match.end};
    }
    const auto report = [&](DiagnosticCode code) {
        return reportDiagnostic(sweep.diagnostics, code, sweep.counter.lineNumber, sweep.fileName,
                                line);
    };
    if (charAt(line, match.end) != '(') return {report(DIAG_MACRO_PARAMETER_COUNT), 0};
    ArgumentList& list = sweep.arguments;
    splitArguments(line, match.end + 1, list);
    if (list.arguments.size() != macro.parameterCount)
        return {report(DIAG_MACRO_PARAMETER_COUNT), 0};
    if (std::any_of(list.arguments.begin(), list.arguments.end(),
                    [](std::string_view argument) { return argument.empty(); })) {
        report(DIAG_EMPTY_MACRO_PARAMETER);
        return {1, 0};
    }
    writeBody(macro, list.arguments, sweep.rewrite, sweep.output);
    return {0, list.end};
}

// Writes a line the next sweep copies as it is, unless it cannot read it back whole.
void writeCopiedLine(Sweep& sweep, std::string_view line, MarkerKind marker) {
    const std::uint64_t start = sweep.output.written();
    sweep.output.writeLine(line);
    if (sweep.stretches.next != nullptr) noteCopiedLine(sweep, start, line, marker);
}

// Rewrites the line from `position`, where an invocation starts.
int rewriteLine(std::string_view line, std::size_t position, Sweep& sweep) {
    std::size_t literalStart = 0;
    while (position < line.size()) {
        const std::uint32_t entry =
            line[position] != ' ' ? sweep.entries[position] : MacroTable::NO_ENTRY;
        if (entry == MacroTable::NO_ENTRY) {
            ++position;
            continue;
        }
        const MacroMatch match{entry, position + sweep.table[entry].name.size()};
        sweep.rewrite.add(line.substr(literalStart, position - literalStart), sweep.output);
        const Invocation invocation = invoke(match, line, sweep);
        if (invocation.failure != 0) return invocation.failure;
        position = literalStart = invocation.next;
    }
    sweep.rewrite.add(line.substr(literalStart), sweep.output);
    return 0;
}

// `line` may point into the read buffer: nothing here reads further lines.
int handleTextLine(std::string_view line, Sweep& sweep) {
    if (sweep.skipping) return 0;
    std::optional<std::size_t> start;
    if (sweep.table.mayHoldName(line)) {
        sweep.table.firstEntries(line, sweep.entries);
        start = firstInvocation(sweep, line);
    }
    if (!start) {
        writeCopiedLine(sweep, line, MarkerKind::Unknown);
        return 0;
    }
    if (sweep.first) writeCopiedLine(sweep, "#e", MarkerKind::Expansion);
    const std::uint64_t rewriteStart = sweep.output.written();
    sweep.rewrite.start(sweep.output.room());
    if (sweep.observer != nullptr) sweep.observer->onLineRewrite(line);
    const int failure = rewriteLine(line, *start, sweep);
    if (failure == 0) sweep.rewrite.add("\n", sweep.output);
    // What was rewritten before a failure stays in the output too.
    sweep.rewrite.finish(sweep.output);
    if (failure != 0) return failure;
    if (sweep.stretches.next != nullptr) noteRewrittenLines(sweep, rewriteStart);
    if (sweep.first) writeCopiedLine(sweep, "#s", MarkerKind::ExpansionEnd);
    return 0;
}

// A definition and each of its continuation lines leave one empty line, so that
// the lines after them keep their numbers.
void blankDefinition(const std::string& line, Sweep& sweep) {
    writeCopiedLine(sweep, "", MarkerKind::Unknown);
    std::string current = line;
    while (current.find('\\') != std::string::npos) {
        ++sweep.counter.lineNumber;
        sweep.input.readLine(current, CONTINUATION_READ_LIMIT);
        writeCopiedLine(sweep, "", MarkerKind::Unknown);
    }
}

void handleHashLine(const std::string& line, Sweep& sweep) {
    const MarkerKind marker = classifyMarker(line);
    switch (marker) {
    case MarkerKind::Unknown:
        // Any other line starting with '#' is dropped.
        if (isDefinitionLine(line)) blankDefinition(line, sweep);
        return;
    case MarkerKind::Macros:
        sweep.skipping = true;
        if (sweep.first) {
            sweep.output.writeLine(line);
            sweep.result.copiedMacrosMarker = true;
            // The next sweep drops the text from here to the next "#f".
            if (sweep.stretches.next != nullptr) sweep.stretches.next->breakHere();
            sweep.outputSkipping = true;
        }
        return;
    case MarkerKind::File: sweep.skipping = false; break;
    default: break;
    }
    applyMarker(marker, line, sweep.counter, sweep.fileName);
    writeCopiedLine(sweep, line, marker);
    if (marker == MarkerKind::File) sweep.outputSkipping = false;
}

// Copies the stretch that starts here, if the sweep before recorded one, as a
// block; false when the lines are to be read one by one.
bool copyStretch(Sweep& sweep) {
    const StretchList& previous = *sweep.stretches.previous;
    const std::vector<Stretch>& list = previous.stretches();
    const std::uint64_t at = sweep.input.position();
    while (sweep.nextStretch < list.size() && list[sweep.nextStretch].start < at)
        ++sweep.nextStretch;
    if (sweep.nextStretch == list.size() || list[sweep.nextStretch].start != at) return false;
    const Stretch& stretch = list[sweep.nextStretch++];
    // Text of a macros-only include is dropped line by line; a copy that would
    // pass the output bound stops where the lines would.
    if (sweep.skipping || !sweep.output.fits(stretch.bytes)) return false;
    StretchList* next = sweep.stretches.next;
    LineEffect effect = stretch.effect;
    if (next != nullptr && effect.file >= 0) effect.file = next->addName(previous.name(effect.file));
    const std::uint64_t start = sweep.output.written();
    for (std::uint64_t left = stretch.bytes; left > 0;) {
        const std::string_view block = sweep.input.readBytesView(left);
        if (block.empty()) break;  // the file is shorter than when it was written
        sweep.output.write(block);
        left -= block.size();
    }
    sweep.result.blockBytes += stretch.bytes;
    applyEffect(stretch.effect, previous, sweep.counter, sweep.fileName);
    if (next != nullptr) {
        if (stretch.effect.file >= 0 && effect.file < 0)
            next->breakHere();
        else
            next->addLine(start, stretch.bytes, effect);
    }
    return true;
}

}  // namespace

ArgumentList splitArguments(std::string_view line, std::size_t start) {
    ArgumentList list;
    splitArguments(line, start, list);
    return list;
}

void splitArguments(std::string_view line, std::size_t start, ArgumentList& list) {
    // Only three bytes matter to the split; one table look-up passes the rest.
    static constexpr auto SPLIT_BYTES = [] {
        std::array<bool, 256> bytes{};
        bytes['('] = bytes[')'] = bytes[','] = true;
        return bytes;
    }();
    list.arguments.clear();
    const char* text = line.data();
    std::size_t depth = 1;
    std::size_t argumentStart = start;
    for (std::size_t position = start; position < line.size(); ++position) {
        const char c = text[position];
        if (!SPLIT_BYTES[static_cast<unsigned char>(c)]) continue;
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            list.arguments.emplace_back(text + argumentStart, position - argumentStart);
            list.end = position + 1;
            return;
        } else if (c == ',' && depth == 1) {
            list.arguments.emplace_back(text + argumentStart, position - argumentStart);
            argumentStart = position + 1;
        }
    }
    list.arguments.push_back(line.substr(std::min(argumentStart, line.size())));
    list.end = line.size();
}

int expandMacros(const MacroTable& table, SweepResult& result, TextReader& input,
                 SweepOutput& output, bool firstSweep, Diagnostics& diagnostics,
                 MacroObserver* observer, SweepStretches stretches) {
    Sweep sweep{table, result, input, output, firstSweep, diagnostics, {}, {}, false, {}, {},
                observer, stretches, 0, false, {}};
    if (sweep.stretches.next != nullptr && !sweep.stretches.next->enabled())
        sweep.stretches.next = nullptr;
    // Stretches start where a line of the input starts; until the next one,
    // one comparison a line.
    const std::vector<Stretch>* previous =
        stretches.previous != nullptr ? &stretches.previous->stretches() : nullptr;
    std::uint64_t nextStart = previous != nullptr && !previous->empty() ? previous->front().start
                                                                       : UINT64_MAX;
    std::string scratch;
    std::string hashLine;
    while (!input.atEnd()) {
        if (input.position() >= nextStart) {
            const bool copied = copyStretch(sweep);
            nextStart = sweep.nextStretch < previous->size() ? (*previous)[sweep.nextStretch].start
                                                             : UINT64_MAX;
            if (copied) continue;
        }
        sweep.counter.beforeLine();
        // The read that meets the end yields an empty line, which is copied too.
        const std::string_view line = input.readLineView(scratch, LINE_READ_LIMIT);
        if (line.empty()) {
            if (!sweep.skipping) writeCopiedLine(sweep, "", MarkerKind::Unknown);
        } else if (line[0] == '#') {
            // A definition reads its continuation lines, which may refill the buffer.
            hashLine.assign(line);
            handleHashLine(hashLine, sweep);
        } else if (const int failure = handleTextLine(line, sweep); failure != 0) {
            return failure;
        }
        if (output.overLimit()) {
            reportDiagnostic(diagnostics, DIAG_ENDLESS_MACRO, 0, {}, std::nullopt);
            return 1;
        }
    }
    if (sweep.stretches.next != nullptr) sweep.stretches.next->finish();
    return 0;
}

}  // namespace vortel
