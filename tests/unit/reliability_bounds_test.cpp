// Resource bounds over the bad-input sweep: every case of tests/e2e/sweep is
// set up as the end-to-end runner does and its program is measured. No case
// may take more CPU time or resident memory than the limits the README states.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/reliability_child_process.h"

namespace vortel::testing {
namespace {

namespace fs = std::filesystem;

constexpr double CPU_SECONDS_LIMIT = 5.0;
constexpr long RESIDENT_KILOBYTES_LIMIT = 256 * 1024;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' shadow memory and slower code say nothing about the program.
constexpr bool MEASURED_BUILD = false;
#else
constexpr bool MEASURED_BUILD = true;
#endif

const fs::path SWEEP_DIRECTORY = fs::path(__FILE__).parent_path().parent_path() / "e2e" / "sweep";

bool isCaseControl(const std::string& name) {
    return name == "cmd" || name == "expected" || name == "setup.sh" || name == "stdin" ||
           name == "progdir";
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

// Lays the case out like tests/e2e/run_cases.py: inputs copied, the program
// beside progdir/ when the case has one, setup.sh run in the work directory.
ChildRun runSweepCase(const fs::path& caseDirectory, const ScratchDirectory& scratch) {
    const fs::path work = scratch.work();
    const fs::path progdir = scratch.root() / "progdir";
    fs::create_directory(progdir);
    for (const auto& entry : fs::directory_iterator(caseDirectory)) {
        if (isCaseControl(entry.path().filename().string())) continue;
        fs::copy(entry.path(), work / entry.path().filename(), fs::copy_options::recursive);
    }
    const std::vector<std::string> command = words(slurp(caseDirectory / "cmd"));
    fs::path executable = programPath(command.at(0));
    if (fs::is_directory(caseDirectory / "progdir")) {
        fs::copy(caseDirectory / "progdir", progdir, fs::copy_options::recursive);
        fs::copy_file(executable, progdir / command.at(0));
        executable = progdir / command.at(0);
    }
    if (fs::exists(caseDirectory / "setup.sh")) {
        const std::string setup = "WORK='" + work.string() + "' PROGDIR='" + progdir.string() +
                                  "' CASE_DIR='" + caseDirectory.string() + "' bash '" +
                                  (caseDirectory / "setup.sh").string() + "'";
        const ChildRun prepared = runChild({"sh", "-c", setup}, work, "/bin/sh");
        EXPECT_EQ(prepared.status, 0) << prepared.err;
    }
    return runChild(command, work, executable);
}

class SweepBounds : public ::testing::TestWithParam<std::string> {};

TEST_P(SweepBounds, StaysWithinTimeAndMemory) {
    if (!MEASURED_BUILD) GTEST_SKIP() << "the limits hold for the normal build only";
    ScratchDirectory scratch;
    const ChildRun run = runSweepCase(SWEEP_DIRECTORY / GetParam(), scratch);
    ASSERT_GE(run.status, 0) << "the program did not exit normally";
    EXPECT_LT(run.cpuSeconds, CPU_SECONDS_LIMIT);
    EXPECT_LT(run.maxRssKilobytes, RESIDENT_KILOBYTES_LIMIT);
}

// A macro that doubles itself runs until a sweep writes 64 MB. It lives here
// rather than in the sweep because the sanitizers' build needs most of a
// minute for it; the fuzzers meet such expansions all the time under them.
TEST(SweepBoundsOfMacros, DoublingMacroStopsAtTheSweepBound) {
    if (!MEASURED_BUILD) GTEST_SKIP() << "the limits hold for the normal build only";
    ScratchDirectory scratch;
    const std::string source = "#define TWICE TWICE TWICE\n TWICE\n";
    std::ofstream(scratch.work() / "prog.asm") << source;
    const ChildRun run = runChild({"vortel", "prog"}, scratch.work(), programPath("vortel"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(" . . .\nError: Macro expansion does not end.\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(slurp(scratch.work() / "prog.asm"), source);
    EXPECT_LT(run.cpuSeconds, CPU_SECONDS_LIMIT);
    EXPECT_LT(run.maxRssKilobytes, RESIDENT_KILOBYTES_LIMIT);
}

std::vector<std::string> sweepCases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SWEEP_DIRECTORY))
        if (fs::exists(entry.path() / "cmd")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Sweep, SweepBounds, ::testing::ValuesIn(sweepCases()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vortel::testing
