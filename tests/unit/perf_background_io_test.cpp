// Large work files are read ahead and written behind by a second thread. Where
// no thread can be had, the run reads and writes for itself and must come out
// the same.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/unit/reliability_child_process.h"

namespace vortel::testing {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' shadow memory does not fit the address space limit below.
constexpr bool LIMITS_APPLY = false;
#else
constexpr bool LIMITS_APPLY = true;
#endif

// Streams of a few megabytes, and output of more than a write block.
std::string largeProgram() {
    std::string source;
    for (int i = 0; i < 80000; ++i) {
        if (i % 10 == 0) source += "l" + std::to_string(i) + ":";
        source += " addiu t0, t1, " + std::to_string(i % 1000) + " ; some words\n";
        if (i % 10 == 5) source += " beq t0, t1, l" + std::to_string(i / 10 * 10 + 10) + "\n";
    }
    return source + "l80000: jr ra\n";
}

std::string withoutTimes(const std::string& out) {
    static const std::regex TIMES("in [^ ]+ seconds|That's .* per second");
    return std::regex_replace(out, TIMES, "#");
}

TEST(PerfBackgroundIo, RunWithoutASecondThreadIsTheSame) {
    if (!LIMITS_APPLY) GTEST_SKIP() << "no address space limit under the sanitizers";
    const std::string source = largeProgram();
    ScratchDirectory usual;
    ScratchDirectory alone;
    for (const ScratchDirectory* scratch : {&usual, &alone})
        std::ofstream(scratch->work() / "prog.asm") << source;

    const ChildRun threaded =
        runChild({"vortel", "prog", "-h"}, usual.work(), programPath("vortel"));
    // Every new thread asks for a stack of the stack limit, which the address
    // space limit cannot hold; the program itself fits with room to spare.
    const ChildRun single = runChild({"vortel", "prog", "-h"}, alone.work(), programPath("vortel"), [] {
        const struct rlimit stack {rlim_t{3} << 30, rlim_t{3} << 30};
        const struct rlimit space {rlim_t{1} << 30, rlim_t{1} << 30};
        if (::setrlimit(RLIMIT_STACK, &stack) != 0 || ::setrlimit(RLIMIT_AS, &space) != 0)
            ::_exit(124);
    });

    ASSERT_EQ(threaded.status, 0) << threaded.out;
    EXPECT_EQ(single.status, 0) << single.out << single.err;
    EXPECT_EQ(withoutTimes(single.out), withoutTimes(threaded.out));
    EXPECT_EQ(single.err, threaded.err);
    for (const char* name : {"prog.bin", "prog.h"}) {
        EXPECT_TRUE(slurp(alone.work() / name) == slurp(usual.work() / name)) << name << " differs";
    }
    EXPECT_GT(fs::file_size(usual.work() / "prog.bin"), 300000u);
    for (const char* name : {"temp.tmp", "temp2.tmp"}) EXPECT_FALSE(fs::exists(alone.work() / name));
}

}  // namespace
}  // namespace vortel::testing
