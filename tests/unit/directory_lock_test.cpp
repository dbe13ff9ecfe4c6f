// Runs that share a directory share "temp.tmp" and "temp2.tmp", so they take
// turns through a lock on the directory. The contention is made certain: the
// test holds the lock itself while it starts the runs. Every run's output must
// equal that of the same program assembled alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory_lock.h"
#include "tests/unit/reliability_child_process.h"

namespace vortel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string WAITING_LINE = "Waiting for another vortel run in this directory . . .\n";
constexpr auto PATIENCE = 30s;

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A vortel run started in the background; its standard output goes to a file
// outside the work directory, so it can be watched while the run waits.
class BackgroundRun {
public:
    BackgroundRun(const std::vector<std::string>& argv, const fs::path& cwd, fs::path outFile)
        : outFile_(std::move(outFile)) {
        const std::string executable = programPath("vortel").string();
        pid_ = ::fork();
        if (pid_ != 0) return;
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(125);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // As on a terminal, whatever the test runner's own shell left ignored.
        ::signal(SIGINT, SIG_DFL);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(executable.c_str(), args.data());
        ::_exit(126);
    }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    ~BackgroundRun() {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string output() const { return slurp(outFile_); }
    bool waitForOutput(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    void signal(int number) const { ::kill(pid_, number); }
    // The wait status, or -1 when the run did not end in time.
    int finish() {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(5ms);
        }
        finished_ = true;
        return status;
    }

private:
    fs::path outFile_;
    pid_t pid_ = -1;
    bool finished_ = false;
};

// Programs that differ in every byte they produce and in their length, with
// macros, an include, forward references and a few thousand lines each, so
// that runs left to themselves overlap.
std::string program(int number) {
    std::string text = "#include \"common.inc\"\n#define STORE(v) dw v+" +
                       std::to_string(number) + "\n org $80000400\nstart:\n";
    text += " beq zero, zero, finish\n nop\n";
    for (int i = 0; i < 1500 + 400 * number; ++i)
        text += "value" + std::to_string(i) + ": STORE(" + std::to_string(i) + "*SCALE)\n";
    text += " dcb " + std::to_string(16 * (number + 1)) + ", " + std::to_string(number + 1) +
            "\nfinish:\n j start\n nop\n";
    return text;
}

void writePrograms(const fs::path& directory, int count) {
    writeText(directory / "common.inc", "SCALE equ 3\n");
    for (int i = 0; i < count; ++i)
        writeText(directory / ("prog" + std::to_string(i) + ".asm"), program(i));
}

std::string maskTimes(std::string text) {
    static const std::regex seconds(" lines assembled in [^ ]+ seconds into ");
    static const std::regex rate("That's [^\n]*\n");
    text = std::regex_replace(text, seconds, " lines assembled in <T> seconds into ");
    return std::regex_replace(text, rate, "That's <RATE>\n");
}

struct Result {
    std::string stdoutText;  // times masked, the waiting line taken out
    std::string binary;
};

// The same program assembled alone, in a directory of its own.
Result assembleAlone(int number) {
    ScratchDirectory scratch;
    writePrograms(scratch.work(), number + 1);
    const std::string name = "prog" + std::to_string(number);
    const ChildRun run = runChild({"vortel", name}, scratch.work(), programPath("vortel"));
    EXPECT_EQ(run.status, 0) << run.out;
    return {maskTimes(run.out), slurp(scratch.work() / (name + ".bin"))};
}

// Starts `count` runs on different programs in one directory, all at once,
// with or without the test holding the directory's lock until all of them
// wait, and compares each with the program assembled alone.
void runTogether(int count, bool holdLock) {
    SCOPED_TRACE(std::to_string(count) + (holdLock ? " runs behind the test's lock" : " runs"));
    ScratchDirectory scratch;
    const fs::path work = scratch.work();
    writePrograms(work, count);

    DirectoryLock testLock;
    if (holdLock) {
        ASSERT_EQ(testLock.tryTake(work.string()), DirectoryLock::Attempt::Taken);
    }

    std::vector<std::unique_ptr<BackgroundRun>> runs;
    for (int i = 0; i < count; ++i) {
        const std::string name = "prog" + std::to_string(i);
        runs.push_back(std::make_unique<BackgroundRun>(
            std::vector<std::string>{"vortel", name}, work, scratch.root() / (name + ".out")));
    }
    if (holdLock) {
        for (const auto& run : runs) {
            ASSERT_TRUE(run->waitForOutput(WAITING_LINE)) << run->output();
            // The line stands once, before preprocessing begins.
            EXPECT_EQ(run->output().find("Preprocessing"), std::string::npos) << run->output();
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(work / "temp.tmp")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(work / "temp2.tmp")));
        testLock.release();
    }

    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("prog" + std::to_string(i));
        const int status = runs[i]->finish();
        ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << runs[i]->output();
        std::string shown = runs[i]->output();
        const std::size_t waiting = shown.find(WAITING_LINE);
        if (holdLock) {
            ASSERT_NE(waiting, std::string::npos);
        }
        if (waiting != std::string::npos) {
            EXPECT_EQ(shown.find(WAITING_LINE, waiting + 1), std::string::npos) << "printed twice";
            EXPECT_EQ(shown.find("Preprocessing ."), waiting + WAITING_LINE.size());
            shown.erase(waiting, WAITING_LINE.size());
        }
        const Result alone = assembleAlone(i);
        EXPECT_EQ(maskTimes(shown), alone.stdoutText);
        const std::string binary = slurp(work / ("prog" + std::to_string(i) + ".bin"));
        EXPECT_EQ(binary.size(), alone.binary.size());
        EXPECT_TRUE(binary == alone.binary) << "the output holds other bytes";
    }
    // Every run was clean, so the last one removed the work files.
    EXPECT_FALSE(fs::exists(work / "temp.tmp"));
    EXPECT_FALSE(fs::exists(work / "temp2.tmp"));
}

TEST(DirectoryLockRuns, WaitingRunsTakeTurnsAndMatchTheProgramAssembledAlone) {
    runTogether(2, true);
    runTogether(4, true);
}

TEST(DirectoryLockRuns, FourConcurrentRunsMatchTheProgramsAssembledAlone) {
    runTogether(4, false);
}

TEST(DirectoryLockRuns, RunsThatEndBeforePreprocessingTakeNoLock) {
    struct Case {
        std::vector<std::string> argv;
        int status;
        const char* shows;
    };
    const Case cases[] = {
        {{"vortel", "-about"}, 0, "VORTEL"},
        {{"vortel"}, 1, "Syntax is"},
        {{"vortel", "prog.bin"}, 1, "would overwrite the source file prog.bin."},
    };
    ScratchDirectory scratch;
    writeText(scratch.work() / "prog.bin", " nop\n");
    DirectoryLock testLock;
    ASSERT_EQ(testLock.tryTake(scratch.work().string()), DirectoryLock::Attempt::Taken);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        BackgroundRun run(c.argv, scratch.work(), scratch.root() / "run.out");
        const int status = run.finish();
        ASSERT_TRUE(WIFEXITED(status)) << "still waiting: " << run.output();
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_NE(run.output().find(c.shows), std::string::npos) << run.output();
        EXPECT_EQ(run.output().find("Waiting"), std::string::npos);
    }
}

TEST(DirectoryLockRuns, InterruptWhileWaitingEndsTheRunWithoutTouchingAFile) {
    ScratchDirectory scratch;
    writeText(scratch.work() / "prog.asm", " nop\n");
    DirectoryLock testLock;
    ASSERT_EQ(testLock.tryTake(scratch.work().string()), DirectoryLock::Attempt::Taken);
    BackgroundRun run({"vortel", "prog"}, scratch.work(), scratch.root() / "run.out");
    ASSERT_TRUE(run.waitForOutput(WAITING_LINE));
    run.signal(SIGINT);
    const int status = run.finish();
    ASSERT_NE(status, -1) << "Ctrl-C did not end the wait";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "wait status " << status;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch.work()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"prog.asm"});
}

TEST(DirectoryLock, TakenBusyAndUnavailable) {
    ScratchDirectory scratch;
    const std::string directory = scratch.work().string();
    DirectoryLock first;
    DirectoryLock second;
    ASSERT_EQ(first.tryTake(directory), DirectoryLock::Attempt::Taken);
    EXPECT_EQ(second.tryTake(directory), DirectoryLock::Attempt::Busy);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_TRUE(second.wait());
    EXPECT_TRUE(second.held());
    EXPECT_EQ(first.tryTake(directory), DirectoryLock::Attempt::Busy);

    // No directory to lock: the caller goes on without a lock, and never waits.
    DirectoryLock missing;
    EXPECT_EQ(missing.tryTake((scratch.work() / "missing").string()),
              DirectoryLock::Attempt::Unavailable);
    EXPECT_FALSE(missing.held());
    EXPECT_FALSE(missing.wait());
    // Nothing of the lock stays in the directory.
    EXPECT_TRUE(fs::is_empty(scratch.work()));
}

}  // namespace
}  // namespace vortel::testing
