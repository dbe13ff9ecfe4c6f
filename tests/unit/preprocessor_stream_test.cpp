/*
 * Runs preprocessSource end to end on sources written into a fresh temporary directory, then
 * checks its return value (0 on success, 1 on failure), the console text and the two stream files
 * it leaves. SetUp must run before any helper: it creates the directory, sends diagnostics to
 * console_, and sets programDirectory and both stream paths, which run() passes on together with
 * optional SweepLimits. In the final stream, "#f" names a file, "#l" gives the line number before
 * the next line, "#e" and "#s" enclose an expansion, and "#t" counts every source line read. Each
 * sweep adds one empty line after "#t". A successful run prints two console dots more than the
 * sweeps it needed.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "symbols/assembly_state.h"
#include "preprocessor/preprocessor.h"

namespace vortel {
namespace {

// Runs the whole preprocessor in a scratch directory. The sources are found
// through the program directory, so their "#f" lines carry short names.
class PreprocessorStream : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new directory's name.
    // programDirectory ends in a slash, so files are found by their bare names and the "#f"
    // markers carry those names.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vortel-pp-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        state_.diagnostics.out = &console_;
        state_.programDirectory = dir_ + "/";
        files_.first = dir_ + "/temp.tmp";
        files_.final = dir_ + "/temp2.tmp";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void writeFile(const std::string& name, const std::string& content) {
        // Binary mode lets "\r\n" endings and high bytes reach the preprocessor unchanged.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
    }
    std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int run(const std::string& source, const SweepLimits& limits = {}) {
        return preprocessSource(source, state_, files_, limits);
    }
    std::string finalStream() { return readFile(files_.final); }
    std::string firstStream() { return readFile(files_.first); }

    std::string dir_;
    std::ostringstream console_;
    AssemblyState state_;
    StreamFiles files_;
};

TEST_F(PreprocessorStream, MarkersKeepEveryLineItsNumber) {
    writeFile("pp_inc.s", "inc:\n");
    writeFile("pp_main.s",
              "a:\n"                         // 1
              "b:\n"                         // 2
              "#include pp_inc.s\n"          // 3
              "#define THREE one:\\\n"       // 4
              "two:\\\n"                     // 5
              "three:\n"                     // 6
              "THREE\n"                      // 7
              "c:");                         // 8, no line end
    ASSERT_EQ(run("pp_main.s"), 0) << console_.str();
    EXPECT_EQ(console_.str(), " . . . .\n");
    // The one sweep that expanded something is followed by one that finds nothing.
    EXPECT_EQ(finalStream(),
              "#f pp_main.s\n#l 0\na:\nb:\n"
              "#f pp_inc.s\n#l 0\ninc:\n\n#f pp_main.s\n#l 3\n"
              "\n\n\n#e\none:\ntwo:\nthree:\n#s\nc:\n#t 10\n"
              "\n\n");
    // The last sweep's input stays, one empty line shorter.
    EXPECT_EQ(firstStream() + "\n", finalStream());
}

TEST_F(PreprocessorStream, SourceWithoutMacrosNeedsOneSweep) {
    // The "; x" comment is dropped but its leading space stays ("a: "), and each CR is removed.
    // Three lines plus the empty one after the last line end give "#t 4". One sweep gives three
    // dots.
    writeFile("pp_main.s", "a: ; x\r\n\r\nb:\r\n");
    ASSERT_EQ(run("pp_main.s"), 0) << console_.str();
    EXPECT_EQ(console_.str(), " . . .\n");
    EXPECT_EQ(firstStream(), "#f pp_main.s\n#l 0\na: \n\nb:\n\n#t 4\n");
    EXPECT_EQ(finalStream(), firstStream() + "\n");
}

TEST_F(PreprocessorStream, NestedExpansionStaysInsideTheFirstMarkers) {
    // OUTER becomes INNER(x:), which becomes x:. That is two expanding sweeps plus one that finds
    // nothing, so five dots. Only the final text appears between "#e" and "#s".
    writeFile("pp_main.s", "OUTER\n#define OUTER INNER(x:)\n#define INNER(v) v\n");
    ASSERT_EQ(run("pp_main.s"), 0) << console_.str();
    EXPECT_EQ(console_.str(), " . . . . .\n");
    EXPECT_EQ(finalStream(), "#f pp_main.s\n#l 0\n#e\nx:\n#s\n\n\n\n#t 4\n\n\n\n");
}

TEST_F(PreprocessorStream, MacrosOnlyIncludeLeavesNoMarkerBehind) {
    writeFile("pp_defs.s", "dropped:\n#define LBL kept:\n");
    // The contents of pp_defs.s, such as "dropped:", disappear, but its "#f" and "#l" markers
    // stay. "#l 1" resumes main after the #imacros line. "#t 6" counts 3 lines from each file.
    writeFile("pp_main.s", "#imacros pp_defs.s\nfirst:\n");
    ASSERT_EQ(run("pp_main.s"), 0) << console_.str();
    // Nothing is expanded, yet a second sweep runs to drop "#m".
    EXPECT_EQ(console_.str(), " . . . .\n");
    EXPECT_EQ(finalStream(),
              "#f pp_main.s\n#l 0\n#f pp_defs.s\n#l 0\n#f pp_main.s\n#l 1\nfirst:\n\n#t 6\n\n\n");
}

TEST_F(PreprocessorStream, HighBytesInABodyStayText) {
    // The bytes after the parameter are copied into the expansion as plain text.
    writeFile("pp_main.s", "#define HI(a) a\x81\xff:\nHI(x)\n");
    ASSERT_EQ(run("pp_main.s"), 0) << console_.str();
    EXPECT_EQ(finalStream(), "#f pp_main.s\n#l 0\n\n#e\nx\x81\xff:\n#s\n\n#t 3\n\n\n");
}

TEST_F(PreprocessorStream, LaterSweepsReadLongLinesInPieces) {
    const std::string word(100, 'a');
    // "W W W" expands to 302 characters. A later sweep writes them as pieces of 254 and 48
    // characters, while the first sweep rejects a 254-character line, as the failure cases show.
    writeFile("pp_main.s", "#define W " + word + "\nW W W\n");
    ASSERT_EQ(run("pp_main.s"), 0) << console_.str();
    const std::string line = word + " " + word + " " + word;
    EXPECT_EQ(finalStream(), "#f pp_main.s\n#l 0\n\n#e\n" + line.substr(0, 254) + "\n" +
                                 line.substr(254) + "\n#s\n\n#t 3\n\n\n");
}

TEST_F(PreprocessorStream, ErrorInAnExpansionReportsTheInvokingLine) {
    writeFile("pp_main.s", "a:\nWRAP\nb:\n#define WRAP PAIR(1)\n#define PAIR(p,q) p q\n");
    EXPECT_EQ(run("pp_main.s"), 1);
    EXPECT_EQ(console_.str(),
              " . . . .\nError pp_main.s 2: Wrong number of macro parameters.\nPAIR(1)\n");
}

struct FailureCase {
    const char* what;
    std::string source;
    std::string console;
};

TEST_F(PreprocessorStream, FailuresReportAndStop) {
    // The dots before "Error" show the stage: none for errors found while reading the source, one
    // for faults in a definition, three for faults at an invocation.
    const std::string longLine(254, 'x');
    const std::vector<FailureCase> cases = {
        {"line too long", "a:\n" + longLine + "\n", "\nError pp_f.s 2: Line too long.\n"},
        {"unknown directive", "#foo ; c\n", "\nError pp_f.s 1: Illegal directive.\n#foo \n"},
        {"self include", "\n#include pp_f.s\n",
         "\nError pp_f.s 2: A file cannot be included from within itself.\n"},
        {"missing include", "#include 'pp_none.s'\n", "\nError opening input file pp_none.s\n"},
        {"duplicate macro", "#define A 1\n#define A 2\n",
         " .\nError pp_f.s 2: Symbol already defined.\n#define A 2\n"},
        {"empty parameter in a definition", "#define F(a,) a\n",
         " .\nError pp_f.s 1: Macro parameter cannot have zero length.\n#define F(a,) a\n"},
        {"empty name", "x:\n#define  (a) a\n",
         " .\nError pp_f.s 2: Illegal directive.\n#define  (a) a\n"},
        {"backslash in the parameter list", "#define F(a\\) a\n",
         " .\nError pp_f.s 1: Illegal directive.\n#define F(a\\) a\n"},
        {"no parameter list at the invocation", "#define F(a) a\nF 1\n",
         " . . .\nError pp_f.s 2: Wrong number of macro parameters.\nF 1\n"},
        {"too few arguments", "#define F(a,b) a\n\nq F(1)\n",
         " . . .\nError pp_f.s 3: Wrong number of macro parameters.\nq F(1)\n"},
        {"empty argument", "#define F(a,b) a\nF(1,)\n",
         " . . .\nError pp_f.s 2: Macro parameter cannot have zero length.\nF(1,)\n"},
    };
    for (const FailureCase& c : cases) {
        // Clears the console and overwrites pp_f.s, so each case starts from its own source and is
        // judged on its own output.
        console_.str("");
        writeFile("pp_f.s", c.source);
        EXPECT_EQ(run("pp_f.s"), 1) << c.what;
        EXPECT_EQ(console_.str(), c.console) << c.what;
    }
}

TEST_F(PreprocessorStream, CyclicIncludesStopAtTheDepthBound) {
    writeFile("pp_a.s", "#include pp_b.s\n");
    writeFile("pp_b.s", "#include pp_a.s\n");
    EXPECT_EQ(run("pp_a.s"), 1);
    EXPECT_EQ(console_.str(), "\nError pp_b.s 1: A file cannot be included from within itself.\n");
    // Every level up to the bound was opened.
    const std::string stream = firstStream();
    std::size_t files = 0;
    // The search resumes one past each match, so every "#f " marker is counted once.
    for (std::size_t at = stream.find("#f "); at != std::string::npos; at = stream.find("#f ", at + 1))
        ++files;
    EXPECT_EQ(files, 64u);
}

// A chain of `links` macros needs one sweep per link and one that finds nothing.
std::string macroChain(int links) {
    // For example, macroChain(3) gives "M1", "#define M1 M2", "#define M2 M3", "#define M3 end:".
    std::string source = "M1\n";
    for (int i = 1; i < links; ++i)
        source += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + "\n";
    source += "#define M" + std::to_string(links) + " end:\n";
    return source;
}

TEST_F(PreprocessorStream, SweepBoundEndsAnEndlessExpansion) {
    SweepLimits limits;
    // A 3-link chain needs exactly 4 sweeps, so it passes with 6 dots. A 4-link chain needs 5 and
    // fails.
    limits.maxSweeps = 4;
    writeFile("pp_chain3.s", macroChain(3));
    EXPECT_EQ(run("pp_chain3.s", limits), 0) << console_.str();
    EXPECT_EQ(console_.str(), " . . . . . .\n");

    console_.str("");
    writeFile("pp_chain4.s", macroChain(4));
    EXPECT_EQ(run("pp_chain4.s", limits), 1);
    EXPECT_EQ(console_.str(), " . . . . . .\nError: Macro expansion does not end.\n");

    console_.str("");
    // A expands to itself forever, so under default limits the run stops after MAX_SWEEPS+2 dots.
    writeFile("pp_self.s", "#define A A\nA\n");
    EXPECT_EQ(run("pp_self.s"), 1);
    std::string dots;
    for (std::uint32_t i = 0; i < MAX_SWEEPS + 2; ++i) dots += " .";
    EXPECT_EQ(console_.str(), dots + "\nError: Macro expansion does not end.\n");
}

TEST_F(PreprocessorStream, GrowingExpansionIsStoppedBeforeTheSweepBound) {
    SweepLimits limits;
    // With a growth of 0, the allowance stays fixed at 65536 bytes. Each " ." takes 2 characters,
    // so the size check below means fewer dots were printed than the sweep bound would give.
    limits.outputAllowance = 1 << 16;
    limits.outputGrowth = 0;
    writeFile("pp_grow.s", "#define A AAAA\nA\n");
    EXPECT_EQ(run("pp_grow.s", limits), 1);
    const std::string expected = "\nError: Macro expansion does not end.\n";
    const std::string console = console_.str();
    ASSERT_GE(console.size(), expected.size());
    EXPECT_EQ(console.substr(console.size() - expected.size()), expected);
    EXPECT_LT(console.size(), 2 * (MAX_SWEEPS + 2) + expected.size());
    EXPECT_LE(std::filesystem::file_size(files_.final), limits.outputAllowance);
}

TEST_F(PreprocessorStream, NestedNameWarningsDoNotStop) {
    // "ldx" contains "ld", which raises a warning. Warnings are counted, not treated as errors, so
    // the run still returns 0.
    writeFile("pp_main.s", "#define ld a:\n#define ldx b:\nldx\n");
    ASSERT_EQ(run("pp_main.s"), 0) << console_.str();
    EXPECT_EQ(console_.str(),
              " . .\nWarning: Macro name contains another macro name.\nldx\n . .\n");
    EXPECT_EQ(state_.diagnostics.warningCount, 1);
    // "ld" comes first in the table, so "ldx" expands as "ld" and the letter x.
    EXPECT_EQ(finalStream(), "#f pp_main.s\n#l 0\n\n\n#e\na:x\n#s\n\n#t 4\n\n\n");
}

}  // namespace
}  // namespace vortel
