// Include expansion with files held in memory against the same expansion that
// reads every include from the disk: the stream, the messages, the status, the
// counts and the dependency list must not tell them apart.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "preprocessor/include_expansion.h"
#include "symbols/assembly_state.h"

namespace vortel {
namespace {

struct Expansion {
    int status = 0;
    std::string stream;
    std::string console;
    std::vector<std::string> dependencies;
    std::uint32_t definitionCount = 0;
    std::uint32_t lineTotal = 0;
    std::size_t heldBytes = 0;
};

struct HoldLimits {
    const char* what;
    std::size_t file;
    std::size_t all;
};

// Nothing held first: the plain expansion the others are compared with.
constexpr HoldLimits HOLD_LIMITS[] = {
    {"nothing held", 0, 0},
    {"small files held until the budget runs out", 64, 150},
    {"the defaults", HELD_INCLUDE_LIMIT, HELD_INCLUDES_BUDGET},
};

class HeldIncludes : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vortel-held-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void writeFile(const std::string& name, const std::string& content) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
    }

    // The names are found beside the program, as the driver's are.
    Expansion expand(const std::string& source, const HoldLimits& limits) {
        const std::string streamPath = dir_ + "/stream.tmp";
        std::ostringstream console;
        AssemblyState state;
        state.diagnostics.out = &console;
        state.programDirectory = dir_ + "/";
        TextWriter output;
        EXPECT_TRUE(output.createWorkFile(streamPath));
        IncludeRun run{state, output, 0, 0};
        run.heldLimit = limits.file;
        run.heldBudget = limits.all;
        run.streamFile = fileIdentity(streamPath);
        Expansion result;
        result.status = includeFile(source, std::string(), false, 1, run);
        EXPECT_TRUE(output.close());
        std::ifstream in(streamPath, std::ios::binary);
        result.stream.assign(std::istreambuf_iterator<char>(in), {});
        result.console = console.str();
        result.dependencies = state.dependencies.paths();
        result.definitionCount = run.definitionCount;
        result.lineTotal = run.lineTotal;
        result.heldBytes = run.heldBytes;
        return result;
    }

    // Every limit gives what the plain expansion gives; returns what each held.
    std::vector<std::size_t> expectSameExpansions(const std::string& source) {
        const Expansion plain = expand(source, HOLD_LIMITS[0]);
        EXPECT_EQ(plain.heldBytes, 0u);
        std::vector<std::size_t> held;
        for (const HoldLimits& limits : HOLD_LIMITS) {
            const Expansion other = expand(source, limits);
            EXPECT_EQ(other.status, plain.status) << limits.what;
            EXPECT_TRUE(other.stream == plain.stream) << limits.what << ":\n" << other.stream;
            EXPECT_EQ(other.console, plain.console) << limits.what;
            EXPECT_EQ(other.dependencies, plain.dependencies) << limits.what;
            EXPECT_EQ(other.definitionCount, plain.definitionCount) << limits.what;
            EXPECT_EQ(other.lineTotal, plain.lineTotal) << limits.what;
            held.push_back(other.heldBytes);
        }
        return held;
    }

    std::string dir_;
};

// Files met again and again, with comments and strings that carry over lines,
// carriage returns, a NUL, long lines, no final line end, macros-only includes
// of a file also included whole, an empty file and one too large to hold.
TEST_F(HeldIncludes, ATreeOfRepeatedIncludesGivesTheSameStream) {
    std::string big;
    for (int i = 0; i < 40; ++i)
        big += "big" + std::to_string(i) + ": dw " + std::to_string(i) + "\n";
    writeFile("big.s", big);
    writeFile("empty.s", "");
    writeFile("leaf.s", std::string("l: db \"a;b\" ; c\r\n\tnop\r\nx\0y\n") +
                            std::string(250, 'w') + "\n'open ; string\nstill: ; open\n");
    writeFile("mid.s", "#include leaf.s\n#define M 1 ; m\nm:\n#INCLUDE 'leaf.s'\nend:");
    writeFile("top.s",
              "start: ; one\n#include \"mid.s\"\n#include mid.s\n#imacros mid.s\n"
              "#include big.s\n#include big.s\n#include empty.s\n#include empty.s\n"
              "#include leaf.s\n#include leaf.s\n#include leaf.s\n#include mid.s\nlast:\n");
    const std::vector<std::size_t> held = expectSameExpansions("top.s");
    // The faster ways were taken: the budget held some files, the defaults all
    // but the empty one.
    EXPECT_GT(held[1], 0u);
    EXPECT_LE(held[1], 150u);
    EXPECT_GT(held[2], held[1]);
}

TEST_F(HeldIncludes, FailuresAfterHeldFilesReportTheSame) {
    writeFile("leaf.s", "a:\n");
    writeFile("two.s", "#include leaf.s\n#include leaf.s\n");
    writeFile("cycle_a.s", "#include two.s\n#include cycle_b.s\n");
    writeFile("cycle_b.s", "#include cycle_a.s\n");
    writeFile("long.s", "#include two.s\n" + std::string(254, 'x') + "\n");
    const struct {
        const char* source;
        const char* content;
    } cases[] = {
        {"missing.s", "#include two.s\n#include two.s\n#include absent.s\n"},
        {"cycle.s", "#include cycle_a.s\n"},
        {"long_twice.s", "#include two.s\n#include long.s\n"},
        {"directive.s", "#include two.s\n#include two.s\n#pragma x\n"},
    };
    for (const auto& c : cases) {
        writeFile(c.source, c.content);
        SCOPED_TRACE(c.source);
        const Expansion plain = expand(c.source, HOLD_LIMITS[0]);
        EXPECT_NE(plain.status, 0);
        EXPECT_NE(plain.console, "");
        expectSameExpansions(c.source);
    }
}

}  // namespace
}  // namespace vortel
