// Sweeps that copy as blocks the stretches the sweep before wrote unchanged,
// against sweeps that read every line: the same files, console text, results
// and invocation line numbers, on streams with lines that the next sweep does
// not read back as they were written.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_file.h"
#include "preprocessor/macro_collection.h"
#include "preprocessor/macro_expansion.h"
#include "preprocessor/preprocessor.h"
#include "preprocessor/sweep_stretches.h"
#include "symbols/stream_markers.h"
#include "tests/unit/rom_test_support.h"

namespace vortel {
namespace {

// Where each invocation is reported, as the linter sees it.
class InvocationLog : public MacroObserver {
public:
    void onDefinition(const DefinitionHeader&, const MacroDefinition&, std::string_view,
                      std::uint32_t, std::string_view) override {}
    void onInvocation(const MacroDefinition& macro, std::string_view, std::size_t start,
                      std::size_t, std::uint32_t lineNumber, std::string_view fileName) override {
        text += macro.name + "@" + std::to_string(start) + " " + std::string(fileName) + ":" +
                std::to_string(lineNumber) + "\n";
    }
    std::string text;
};

struct SweepChain {
    std::vector<std::string> streams;  // what each sweep wrote
    std::string log;                   // results, console text and invocations, sweep by sweep
    std::vector<std::uint64_t> blockBytes;
};

constexpr std::uint64_t NO_BOUND = std::uint64_t{1} << 40;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sweeps from `stream`, each reading what the one before wrote, as the
// preprocessor runs them, until one fails; a zero budget reads every line.
SweepChain runChain(const std::string& stream, std::uint64_t budget, int sweeps,
                    std::uint64_t outputBound) {
    test::ScratchDirectory scratch;
    std::ofstream("s0", std::ios::binary) << stream;
    std::ostringstream console;
    Diagnostics diagnostics{&console};
    MacroTable table;
    {
        TextReader input;
        EXPECT_TRUE(input.open("s0"));
        EXPECT_EQ(collectMacros(table, input, diagnostics), 0) << console.str();
    }
    SweepChain chain;
    InvocationLog invocations;
    StretchList previous(budget);
    StretchList next(budget);
    for (int sweep = 1; sweep <= sweeps; ++sweep) {
        const std::string out = "s" + std::to_string(sweep);
        TextReader input;
        TextWriter writer;
        EXPECT_TRUE(input.open("s" + std::to_string(sweep - 1)));
        EXPECT_TRUE(writer.createWorkFile(out));
        SweepOutput output(writer, outputBound);
        SweepResult result;
        next.clear();
        const int code = expandMacros(table, result, input, output, sweep == 1, diagnostics,
                                      &invocations, {sweep == 1 ? nullptr : &previous, &next});
        writer.close();
        std::swap(previous, next);
        chain.streams.push_back(readText(out));
        chain.blockBytes.push_back(result.blockBytes);
        chain.log += "sweep " + std::to_string(sweep) + ": " + std::to_string(code) + ", " +
                     std::to_string(result.expansions) + " expanded" +
                     (result.copiedMacrosMarker ? ", #m" : "") + "\n" + console.str() +
                     invocations.text;
        console.str("");
        invocations.text.clear();
        if (code != 0) break;
    }
    return chain;
}

std::uint64_t sum(const std::vector<std::uint64_t>& values) {
    std::uint64_t total = 0;
    for (std::uint64_t value : values) total += value;
    return total;
}

// Runs the stream both ways; expects the same and returns the block-copying run.
SweepChain expectSameAsReadingEveryLine(const std::string& stream,
                                        std::uint64_t budget = SWEEP_STRETCH_BUDGET,
                                        int sweeps = 5, std::uint64_t outputBound = NO_BOUND) {
    const SweepChain plain = runChain(stream, 0, sweeps, outputBound);
    const SweepChain fast = runChain(stream, budget, sweeps, outputBound);
    EXPECT_EQ(sum(plain.blockBytes), 0u);
    EXPECT_EQ(fast.log, plain.log);
    EXPECT_EQ(fast.streams.size(), plain.streams.size());
    for (std::size_t i = 0; i < std::min(fast.streams.size(), plain.streams.size()); ++i)
        EXPECT_EQ(fast.streams[i], plain.streams[i]) << "sweep " << i + 1;
    return fast;
}

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// Ten lines, each of its own letter; where two invocations meet, with two
// blanks between them, the last and the first line make one of 254 characters.
std::string longBody() {
    std::string body = std::string(100, 'a') + "\\\n";
    for (char letter = 'b'; letter < 'j'; ++letter) body += std::string(240, letter) + "\\\n";
    return body + std::string(152, 'j');
}

// Forty lines that each name another macro, for the next sweep to expand.
std::string namingBody() {
    return repeated("T" + std::string(239, 'u') + "\\\n", 39) + "T" + std::string(239, 'u');
}

struct StreamCase {
    const char* name;
    std::string stream;
    // A sweep after which the next, expanding nothing, still rewrites some
    // line: a block copy of everything there would differ. 0: none.
    int changedBySweep;
};

// Streams as include expansion writes them, and lines only an expansion makes.
std::vector<StreamCase> streamCases() {
    const std::string x254(254, 'x');
    return {
        {"markers, nesting and a failure in the fourth sweep",
         "#f main.s\n#l 0\n#define ONE 1\n#define TWO ONE+ONE\n#define BAD(a) a\n"
         "#define L1 L2\n#define L2 L3\n#define L3 TWO BAD\n#define MULTI x:\\\nTWO\\\ny:\n"
         "a: TWO\nb:\n\n#f inc.s\n#l 0\n c: MULTI\n  plain\n#f main.s\n#l 12\nd: ONE\n"
         "e: L1\nf:\n#t 15\n",
         0},
        {"lines at and around the read limit",
         "#f a.s\n#l 0\n#define ONE 1\n#define WIDE(a) a\nONE\n" + std::string(253, 'y') + "\n" +
             x254 + "\nmid\n" + std::string(600, 'z') + "\nWIDE(" + std::string(250, 'w') +
             ")\n" + std::string(508, 'v') + "\nafter\n#t 9\n",
         1},
        {"carriage returns",
         "#f a.s\n#l 0\n#define ONE 1\nONE\nx\r\r\ny\r\nmid\ra\r\nONE\r\r\n#t 5\n", 1},
        {"a macros-only include",
         "#f main.s\n#l 0\n#f m.s\n#l 0\n#m\n#define A 1\n#define B(x) x\\\n y\nz\n\n"
         "#f main.s\n#l 1\nA\nplain\n#t 3\n",
         1},
        {"a definition line written by an expansion",
         "#f a.s\n#l 0\n#define P(a) a\n#define ONE 1\nP(#define Z 1\\)\nnext\nONE\nlast\n#t 5\n",
         1},
        {"an expansion too long to judge",
         "#f a.s\n#l 0\n#define T t\n#define U " + namingBody() + "\n#define S " + longBody() +
             "\nU  " + repeated("S  ", 28) + "\nafter\n#t 15\n",
         0},
        {"no line end at the end", "#define ONE 1\nONE\ntail", 0},
        {"empty", "", 0},
    };
}

TEST(PerfSweepStretches, SameAsReadingEveryLine) {
    for (const StreamCase& c : streamCases()) {
        SCOPED_TRACE(c.name);
        const SweepChain fast = expectSameAsReadingEveryLine(c.stream);
        if (c.stream.empty()) continue;
        EXPECT_GT(sum(fast.blockBytes), 0u);
        if (c.changedBySweep != 0) {
            // Every sweep ends with the empty line of the read that meets the end.
            const auto sweep = static_cast<std::size_t>(c.changedBySweep);
            ASSERT_GT(fast.streams.size(), sweep);
            EXPECT_NE(fast.streams[sweep], fast.streams[sweep - 1] + "\n");
        }
    }
}

TEST(PerfSweepStretches, LaterSweepsCopyAlmostEverything) {
    std::string stream = "#f a.s\n#l 0\n#define ONE 1\n#define TWO ONE\n";
    for (int i = 0; i < 200; ++i) {
        stream += 'a';
        stream += std::to_string(i);
        stream += ": TWO\n plain\n";
    }
    stream += "#t 400\n";
    const SweepChain fast = expectSameAsReadingEveryLine(stream, SWEEP_STRETCH_BUDGET, 4);
    ASSERT_EQ(fast.streams.size(), 4u);
    EXPECT_EQ(fast.blockBytes[0], 0u);
    // The third sweep reads nothing but the empty line at the end.
    EXPECT_EQ(fast.blockBytes[2], fast.streams[1].size());
    EXPECT_EQ(fast.blockBytes[3], fast.streams[2].size());
}

TEST(PerfSweepStretches, StopsAtTheOutputBoundAsLinesWould) {
    // The second sweep grows the first line so much that the copy after it
    // no longer fits: it stops where reading line by line stops.
    std::string stream = "#define B " + std::string(200, 'b') + "\n#define A B B B B\nA\n";
    for (int i = 0; i < 50; ++i) stream += "filler line " + std::to_string(i) + "\n";
    const SweepChain sizes = runChain(stream, 0, 1, NO_BOUND);
    const std::uint64_t bound = sizes.streams[0].size() + 400;
    const SweepChain fast = expectSameAsReadingEveryLine(stream, SWEEP_STRETCH_BUDGET, 3, bound);
    ASSERT_EQ(fast.streams.size(), 2u);
    EXPECT_NE(fast.log.find("Macro expansion does not end."), std::string::npos);
    EXPECT_LE(fast.streams[1].size(), bound);
    EXPECT_NE(fast.streams[1].find("filler line 0\n"), std::string::npos);
}

TEST(PerfSweepStretches, BudgetSpentLeavesTheRestToBeRead) {
    std::string stream = "#define ONE 1\n";
    for (int i = 0; i < 100; ++i)
        stream += "#f f" + std::to_string(i) + ".s\n#l 0\nONE\nplain " + std::to_string(i) + "\n";
    stream += "#t 400\n";
    const SweepChain full = expectSameAsReadingEveryLine(stream, SWEEP_STRETCH_BUDGET, 3);
    const SweepChain small = expectSameAsReadingEveryLine(stream, 10 * sizeof(Stretch), 3);
    EXPECT_GT(sum(small.blockBytes), 0u);
    EXPECT_LT(sum(small.blockBytes), sum(full.blockBytes));
}

// A list made by hand, as no sweep writes one, to reach the checks that a
// block copy makes before it starts.
std::string sweepWithList(const std::string& stream, const StretchList& list,
                          std::uint64_t outputBound, std::uint64_t& blockBytes) {
    test::ScratchDirectory scratch;
    std::ofstream("in", std::ios::binary) << stream;
    std::ostringstream console;
    Diagnostics diagnostics{&console};
    MacroTable table;
    TextReader input;
    TextWriter writer;
    EXPECT_TRUE(input.open("in"));
    EXPECT_TRUE(writer.createWorkFile("out"));
    SweepOutput output(writer, outputBound);
    SweepResult result;
    const int code = expandMacros(table, result, input, output, false, diagnostics, nullptr,
                                  {&list, nullptr});
    writer.close();
    blockBytes = result.blockBytes;
    return std::to_string(code) + console.str() + "|" + readText("out");
}

TEST(PerfSweepStretches, BlockCopyChecksBeforeItStarts) {
    const std::string stream = "#m\nskipped\nalso\n#f a.s\nkept\nlast\n";
    const StretchList none;
    LineEffect text;
    text.steps = 1;
    struct Check {
        const char* name;
        std::uint64_t start, bytes, bound;
    };
    const Check checks[] = {
        {"text that a macros-only include drops", 3, 13, NO_BOUND},
        {"a copy past the output bound", 23, 10, 16},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        StretchList list(SWEEP_STRETCH_BUDGET);
        list.addLine(check.start, check.bytes, text);
        list.finish();
        std::uint64_t plainBytes = 0;
        std::uint64_t listBytes = 0;
        const std::string plain = sweepWithList(stream, none, check.bound, plainBytes);
        EXPECT_EQ(sweepWithList(stream, list, check.bound, listBytes), plain);
        EXPECT_EQ(listBytes, 0u);
    }
    // Without a reason to refuse, the same list is copied.
    StretchList list(SWEEP_STRETCH_BUDGET);
    list.addLine(23, 10, text);
    list.finish();
    std::uint64_t listBytes = 0;
    std::uint64_t plainBytes = 0;
    EXPECT_EQ(sweepWithList(stream, list, NO_BOUND, listBytes),
              sweepWithList(stream, none, NO_BOUND, plainBytes));
    EXPECT_EQ(listBytes, 10u);
}

// Line counter and file name after a run of lines, read one by one.
struct ReadState {
    LineCounter counter;
    std::string fileName;
};

void readLines(const std::vector<std::string>& lines, ReadState& state) {
    for (const std::string& line : lines) {
        state.counter.beforeLine();
        if (charAt(line, 0) == '#') applyMarker(classifyMarker(line), line, state.counter, state.fileName);
    }
}

TEST(PerfSweepStretches, EffectsOfRunsAddUpToReadingTheLines) {
    std::mt19937 random(41);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> lines;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            switch (random() % 6) {
            case 0: lines.push_back("#e"); break;
            case 1: lines.push_back("#s"); break;
            case 2: lines.push_back("#l " + std::to_string(random() % 2 ? random() % 50 : random())); break;
            case 3: lines.push_back("#f n" + std::to_string(random() % 5)); break;
            case 4: lines.push_back("#t 9"); break;
            default: lines.push_back("text"); break;
            }
        }
        ReadState expected;
        expected.counter.lineNumber = static_cast<std::uint32_t>(random());
        expected.counter.increment = random() % 2;
        expected.fileName = "start";
        ReadState actual = expected;
        readLines(lines, expected);

        // The lines as stretches of random length, each line merged into its own.
        StretchList list(SWEEP_STRETCH_BUDGET);
        std::uint64_t at = 0;
        for (const std::string& line : lines) {
            if (random() % 4 == 0) ++at;  // a gap: a new stretch
            if (charAt(line, 0) != '#') {
                list.addTextLine(at, 1);
            } else {
                const MarkerKind marker = classifyMarker(line);
                const std::int32_t file =
                    marker == MarkerKind::File ? list.addName(markerText(line)) : -1;
                list.addLine(at, 1, lineEffect(marker, line, file));
            }
            ++at;
        }
        list.finish();
        for (const Stretch& stretch : list.stretches())
            applyEffect(stretch.effect, list, actual.counter, actual.fileName);
        ASSERT_EQ(actual.counter.lineNumber, expected.counter.lineNumber) << round;
        ASSERT_EQ(actual.counter.increment, expected.counter.increment) << round;
        ASSERT_EQ(actual.fileName, expected.fileName) << round;
    }
}

}  // namespace
}  // namespace vortel
