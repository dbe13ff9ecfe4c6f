/*
 * Checks the driver's helpers without running an assembly. The helpers are command-line parsing
 * into RunOptions with its derived names, make dependency rules, the closing statistics text, the
 * stream marker parser with its line counter, and the convergence rule between passes. Each test
 * compares table rows with literal expected values.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "assembler/dependency_file.h"
#include "assembler/pass_loop.h"
#include "assembler/run_options.h"
#include "assembler/statistics.h"
#include "symbols/stream_markers.h"

namespace vortel {
namespace {

// The names and image flags are checked only for Assemble.
struct CommandLineCase {
    std::vector<std::string> arguments;
    CommandLineRequest request;
    const char* source;
    const char* output;
    const char* header;  // nullptr: no header wanted
    bool romImage;
    bool sendImage;
};

// A source name whose file part has no dot gets ".asm" appended. Output and header names cut the
// file part at its first dot, so "a.b.asm" gives "a.bin" and "dir/.hidden" gives "dir/.bin". A
// later name or a bare -h replaces an earlier one, and unknown dashed words become names. -about
// or -credits anywhere wins.
TEST(CommandLine, OptionsAndDerivedNames) {
    using R = CommandLineRequest;
    const CommandLineCase cases[] = {
        {{"prog"}, R::Assemble, "prog.asm", "prog.bin", nullptr, false, false},
        {{"prog.s"}, R::Assemble, "prog.s", "prog.bin", nullptr, false, false},
        {{"prog", "-h"}, R::Assemble, "prog.asm", "prog.bin", "prog.h", false, false},
        {{"prog", "-hlabels.inc"}, R::Assemble, "prog.asm", "prog.bin", "labels.inc", false, false},
        {{"prog", "-ofinal"}, R::Assemble, "prog.asm", "final", nullptr, false, false},
        {{"prog", "-o"}, R::Assemble, "prog.asm", "", nullptr, false, false},
        {{"a.b.asm"}, R::Assemble, "a.b.asm", "a.bin", nullptr, false, false},
        // Both name rules look at the file name only, after the last '/'.
        {{"./prog.asm", "-h"}, R::Assemble, "./prog.asm", "./prog.bin", "./prog.h", false, false},
        {{"../src/prog"}, R::Assemble, "../src/prog.asm", "../src/prog.bin", nullptr, false, false},
        {{"../src/prog.asm", "-h"}, R::Assemble, "../src/prog.asm", "../src/prog.bin", "../src/prog.h", false, false},
        {{"v1.2/prog"}, R::Assemble, "v1.2/prog.asm", "v1.2/prog.bin", nullptr, false, false},
        {{"my.dir/a.b.asm"}, R::Assemble, "my.dir/a.b.asm", "my.dir/a.bin", nullptr, false, false},
        {{"/abs/x.y/prog.s", "-h"}, R::Assemble, "/abs/x.y/prog.s", "/abs/x.y/prog.bin", "/abs/x.y/prog.h", false, false},
        {{"dir/.hidden"}, R::Assemble, "dir/.hidden", "dir/.bin", nullptr, false, false},
        // A backslash is an ordinary character: this is one file name with a dot in it.
        {{"..\\src\\prog.asm", "-h"}, R::Assemble, "..\\src\\prog.asm", ".bin", ".h", false, false},
        {{"my.dir\\prog"}, R::Assemble, "my.dir\\prog", "my.bin", nullptr, false, false},
        {{"prog", "-s"}, R::Assemble, "prog.asm", "prog.bin", nullptr, true, true},
        {{"-rom5", "prog"}, R::Assemble, "prog.asm", "prog.bin", nullptr, true, false},
        {{"first", "second"}, R::Assemble, "second.asm", "second.bin", nullptr, false, false},
        {{"-O"}, R::Assemble, "-O.asm", "-O.bin", nullptr, false, false},
        {{"-hx.h", "-h", "p"}, R::Assemble, "p.asm", "p.bin", "p.h", false, false},
        {{"-aboutx"}, R::Assemble, "-aboutx.asm", "-aboutx.bin", nullptr, false, false},
        {{"prog", "-about", "-zzz"}, R::ShowAbout, nullptr, nullptr, nullptr, false, false},
        {{"-credits"}, R::ShowAbout, nullptr, nullptr, nullptr, false, false},
        {{}, R::ShowUsage, nullptr, nullptr, nullptr, false, false},
        {{"-r"}, R::ShowUsage, nullptr, nullptr, nullptr, true, false},
    };
    for (const CommandLineCase& c : cases) {
        RunOptions options;
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        ASSERT_EQ(parseCommandLine(c.arguments, options), c.request) << shown;
        // Non-Assemble requests fill in no names, so their other columns go unchecked.
        if (c.request != R::Assemble) continue;
        EXPECT_EQ(options.sourceName, c.source) << shown;
        EXPECT_EQ(options.outputName, c.output) << shown;
        EXPECT_EQ(options.makeHeader, c.header != nullptr) << shown;
        if (c.header) {
            EXPECT_EQ(options.headerName, c.header) << shown;
        }
        EXPECT_EQ(options.romImage, c.romImage) << shown;
        EXPECT_EQ(options.sendImage, c.sendImage) << shown;
    }
}

// Unlike the output rule, this one drops only the last extension of the final output name and adds
// ".d". A name given as -dNAME is used as it stands.
TEST(CommandLine, DependencyFileNamedAfterTheOutput) {
    struct Case {
        std::vector<std::string> arguments;
        const char* dependencies;  // nullptr: none wanted
    };
    const Case cases[] = {
        {{"prog"}, nullptr},
        {{"prog", "-d"}, "prog.d"},
        {{"prog", "-orom.z64", "-d"}, "rom.d"},
        {{"-d", "prog", "-orom.z64"}, "rom.d"},  // named after the final output name
        {{"prog", "-ofinal", "-d"}, "final.d"},
        {{"prog", "-oout/a.b.bin", "-d"}, "out/a.b.d"},  // the last extension only
        {{"prog", "-ov1.2/image", "-d"}, "v1.2/image.d"},  // a dot in a directory is no extension
        {{"prog", "-ddeps.mk"}, "deps.mk"},
        {{"prog", "-dx.d", "-d"}, "prog.d"},  // a later bare -d takes the default again
    };
    for (const Case& c : cases) {
        RunOptions options;
        ASSERT_EQ(parseCommandLine(c.arguments, options), CommandLineRequest::Assemble);
        EXPECT_EQ(options.makeDependencies, c.dependencies != nullptr) << c.arguments.back();
        if (c.dependencies) {
            EXPECT_EQ(options.dependencyName, c.dependencies) << c.arguments.back();
        }
    }
}

// A space or '#' gets a backslash, and '$' is doubled. Each prerequisite also gets an empty rule
// after a blank line. With no prerequisites, only the target line is emitted.
TEST(DependencyFile, RuleWithEscapesAndAnEmptyRuleForEachPrerequisite) {
    EXPECT_EQ(escapeForMake("my data.bin"), "my\\ data.bin");
    EXPECT_EQ(escapeForMake("a#b$c"), "a\\#b$$c");
    EXPECT_EQ(escapeForMake("/abs/lib/vortel/header"), "/abs/lib/vortel/header");
    EXPECT_EQ(dependencyRule("rom$.z64", {"prog.asm", "inc/a b.inc", "/x/header"}),
              "rom$$.z64: prog.asm inc/a\\ b.inc /x/header\n"
              "\nprog.asm:\n\ninc/a\\ b.inc:\n\n/x/header:\n");
    EXPECT_EQ(dependencyRule("prog.bin", {}), "prog.bin:\n");
}

// Seconds are ticks divided by 18.2, so 182 ticks print 10. Rates are counts divided by those
// seconds, for example 1234 / 0.549451 = 2245.88, printed to six significant digits. Zero ticks
// print a fixed line instead of dividing.
TEST(Statistics, ElapsedTimeAndRatesInGeneralFormat) {
    const struct {
        std::uint32_t ticks, lines, bytes;
        const char* printed;
    } cases[] = {
        {10, 1234, 8192,
         "\n1234 lines assembled in 0.549451 seconds into 8192 bytes.\n"
         "That's 2245.88 lines or 14909.4 bytes per second.\n"},
        {0, 5, 4, "\n5 lines assembled in 0 seconds into 4 bytes.\nThat's really fast!\n"},
        {182, 3000000, 16777216,
         "\n3000000 lines assembled in 10 seconds into 16777216 bytes.\n"
         "That's 300000 lines or 1.67772e+06 bytes per second.\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        printStatistics(out, c.ticks, c.lines, c.bytes);
        EXPECT_EQ(out.str(), c.printed);
    }
}

// markerText starts at the fourth character. markerNumber subtracts '0' from each character
// without checking it, so "1a" gives 1 * 10 + 49 = 59, and no digits give 0.
TEST(StreamMarkers, ClassificationTextAndUncheckedNumbers) {
    EXPECT_EQ(classifyMarker("#f main.asm"), MarkerKind::File);
    EXPECT_EQ(classifyMarker("#t 12"), MarkerKind::Total);
    EXPECT_EQ(classifyMarker("#define X 1"), MarkerKind::Unknown);
    EXPECT_EQ(classifyMarker("#"), MarkerKind::Unknown);
    EXPECT_FALSE(isFinalStreamMarker(MarkerKind::Macros));
    EXPECT_EQ(markerText("#f main.asm"), "main.asm");
    EXPECT_EQ(markerText("#fXmain.asm"), "main.asm");  // the third character is never examined
    EXPECT_EQ(markerNumber("#l 42"), 42u);
    EXPECT_EQ(markerNumber("#l "), 0u);
    EXPECT_EQ(markerNumber("#l 1a"), 10u + ('a' - '0'));
    EXPECT_EQ(markerNumber("#l 4294967296"), 0u);  // wraps in 32 bits
}

// beforeLine counts each line before its marker applies. "#l n" sets the number to n, so the next
// line carries n + 1, and "#f" changes only the file name. After "#e" is counted as 3, the number
// stays 3 through "#s", and counting resumes with "c" = 4.
TEST(StreamMarkers, LineNumberingRule) {
    // Each entry: the line, then the number a diagnostic on it would carry.
    const std::pair<const char*, std::uint32_t> stream[] = {
        {"#f main", 1}, {"#l 0", 0},  {"a", 1},  {"b", 2},  {"#e", 3},  {"x1", 3},
        {"x2", 3},      {"#s", 3},    {"c", 4},  {"#f inc", 5}, {"#l 0", 0}, {"i1", 1},
        {"#f main", 2}, {"#l 4", 4},  {"d", 5},
    };
    LineCounter counter;
    std::string fileName;
    for (const auto& [line, number] : stream) {
        counter.beforeLine();
        if (line[0] == '#') applyMarker(classifyMarker(line), line, counter, fileName);
        EXPECT_EQ(counter.lineNumber, number) << line;
    }
    EXPECT_EQ(fileName, "main");
}

// In these rows, the result is true when the first count is not below the second.
TEST(ConvergenceRule, EachPassMustLowerTheCount) {
    EXPECT_FALSE(isIrresolvable(0, 1));
    EXPECT_FALSE(isIrresolvable(2, 3));
    EXPECT_TRUE(isIrresolvable(3, 3));
    EXPECT_TRUE(isIrresolvable(4, 3));
}

}  // namespace
}  // namespace vortel
