/*
 * Runs the emulator core in a forked child and brings its RunResult back to the parent through a
 * pipe. The child may redirect its output into an unnamed temporary file, runs runInThisProcess,
 * writes a ResultHeader followed by the failure text, the RDRAM words and the VI registers, and
 * leaves with _exit. The parent reads the same sequence against one deadline, kills the child if
 * anything is missing, and reaps it. If no result came, lostChild builds one from the wait status.
 * For a CoreFailure, the end of the captured output is appended to the failure message.
 */
#include "n64shot/console_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <string>

#include "n64shot/core_session.h"

namespace vortel::emulator {

namespace {

// Time allowed beyond the run's wall time limit before the child is killed.
constexpr std::chrono::seconds CHILD_GRACE{20};

// The result crosses from the child to the parent as raw bytes through a pipe.
class ResultPipe {
  public:
    explicit ResultPipe(int fd) : fd_(fd) {}

    // Loops over partial writes and retries on EINTR; a write that returns 0 or fails gives false.
    bool put(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (size > 0) {
            const ssize_t written = ::write(fd_, bytes, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Waits for the bytes until `deadline`; false when they do not all come.
    bool get(void* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        while (size > 0) {
            // The time left is recomputed from one deadline on every pass, so the whole result
            // shares a single budget rather than each read getting its own.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd ready{fd_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled <= 0)
                return false;
            const ssize_t got = ::read(fd_, bytes, size);
            if (got < 0 && errno == EINTR)
                continue;
            // A read of 0 means the child closed its end before all the bytes came.
            if (got <= 0)
                return false;
            bytes += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

  private:
    int fd_;
};

// Copied byte for byte through the pipe. The parent and child are the same program after fork, so
// both sides share this layout.
struct ResultHeader {
    StopReason reason;
    std::uint32_t finalPc;
    std::uint64_t instructions;
    std::uint64_t frames;
    bool leftBootArea;
    std::uint32_t firstPcOutsideBootArea;
    std::int64_t wallTimeMs;
    CpuRegisters registers;
    std::uint64_t failureSize;
    std::uint64_t rdramWords;
};

void sendResult(ResultPipe& pipe, const RunResult& result) {
    const ResultHeader header{result.reason,
                              result.finalPc,
                              result.instructions,
                              result.frames,
                              result.leftBootArea,
                              result.firstPcOutsideBootArea,
                              result.wallTime.count(),
                              result.registers,
                              result.failure.size(),
                              result.rdram.size()};
    // The order here (header, failure, RDRAM at 4 bytes per word, VI) must match receiveResult.
    // Sending stops at the first failed write.
    if (pipe.put(&header, sizeof header) &&
        pipe.put(result.failure.data(), result.failure.size()) &&
        pipe.put(result.rdram.data(), result.rdram.size() * 4))
        pipe.put(result.vi.data(), sizeof result.vi);
}

bool receiveResult(ResultPipe& pipe, RunResult& result,
                   std::chrono::steady_clock::time_point deadline) {
    ResultHeader header{};
    // Bounds the sizes before resizing: at most 0x10000 failure bytes and RDRAM_BYTES / 4 words. A
    // bad header therefore cannot make resize allocate without limit.
    if (!pipe.get(&header, sizeof header, deadline) || header.failureSize > 0x10000 ||
        header.rdramWords > RDRAM_BYTES / 4)
        return false;
    result.reason = header.reason;
    result.finalPc = header.finalPc;
    result.instructions = header.instructions;
    result.frames = header.frames;
    result.leftBootArea = header.leftBootArea;
    result.firstPcOutsideBootArea = header.firstPcOutsideBootArea;
    result.wallTime = std::chrono::milliseconds(header.wallTimeMs);
    result.registers = header.registers;
    result.failure.resize(header.failureSize);
    result.rdram.resize(header.rdramWords);
    return pipe.get(result.failure.data(), result.failure.size(), deadline) &&
           pipe.get(result.rdram.data(), result.rdram.size() * 4, deadline) &&
           pipe.get(result.vi.data(), sizeof result.vi, deadline);
}

// What the child printed while its output was held back: the end of it, which
// is where a failing core or a sanitizer says why.
std::string heldBackOutput(std::FILE* capture) {
    constexpr long SHOWN_BYTES = 4096;
    if (capture == nullptr || std::fseek(capture, 0, SEEK_END) != 0)
        return {};
    const long size = std::ftell(capture);
    // Keeps only the tail. For example, 10000 captured bytes seek to 5904 and read 4096.
    if (size <= 0 || std::fseek(capture, size > SHOWN_BYTES ? size - SHOWN_BYTES : 0, SEEK_SET) != 0)
        return {};
    std::string text(static_cast<std::size_t>(std::min(size, SHOWN_BYTES)), '\0');
    text.resize(std::fread(text.data(), 1, text.size(), capture));
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

[[noreturn]] void runChild(std::span<const std::uint8_t> image, const RunLimits& limits,
                           const std::filesystem::path& rspPlugin, CoreOutput output,
                           int resultEnd, std::FILE* capture) {
    // Both streams go into the same temporary file the parent later reads.
    if (capture != nullptr) {
        ::dup2(::fileno(capture), STDOUT_FILENO);
        ::dup2(::fileno(capture), STDERR_FILENO);
    }
    ResultPipe pipe(resultEnd);
    sendResult(pipe, runInThisProcess(image, limits, rspPlugin, output));
    // _exit skips stdio's flushing, so buffered output would otherwise never reach the capture
    // file.
    std::fflush(nullptr);
    ::_exit(0);
}

// Why a child that sent no result ended, or that it had to be stopped.
RunResult lostChild(int status, std::chrono::steady_clock::time_point start) {
    RunResult result;
    result.wallTime = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // SIGKILL is left out because the parent sends it itself after a timeout. That case falls to
    // the else branch and is reported as WallTime.
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) {
        result.failure = "the emulator crashed with signal " + std::to_string(WTERMSIG(status));
    } else if (WIFEXITED(status)) {
        result.failure =
            "the emulator ended with status " + std::to_string(WEXITSTATUS(status)) + " and no result";
    } else {
        result.reason = StopReason::WallTime;
        result.failure = "the emulator did not answer in time";
    }
    return result;
}

} // namespace

RunResult runImage(std::span<const std::uint8_t> image, const RunLimits& limits,
                   const std::filesystem::path& rspPlugin, CoreOutput output) {
    // The core runs in a child process: it can be started once per process only,
    // and a core that hangs or crashes must not take the caller with it.
    RunResult result;
    int ends[2];
    if (::pipe(ends) != 0) {
        result.failure = "no pipe to the emulator";
        return result;
    }
    // An unnamed file: the core's output can be long, and nobody reads it while it runs.
    std::FILE* capture = output == CoreOutput::HeldBack ? std::tmpfile() : nullptr;
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        if (capture != nullptr)
            std::fclose(capture);
        result.failure = "the emulator could not be started";
        return result;
    }
    if (child == 0) {
        ::close(ends[0]);
        runChild(image, limits, rspPlugin, output, ends[1], capture);
    }
    ::close(ends[1]);
    ResultPipe pipe(ends[0]);
    const auto start = std::chrono::steady_clock::now();
    // The child stops itself at the wall time; the grace covers start-up and the copy.
    const bool received = receiveResult(pipe, result, start + limits.maxWallTime + CHILD_GRACE);
    ::close(ends[0]);
    // Kills on any failed receive, even when the child has already exited; waitpid reaps it either
    // way.
    if (!received)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!received)
        result = lostChild(status, start);
    if (result.reason == StopReason::CoreFailure) {
        const std::string said = heldBackOutput(capture);
        if (!said.empty())
            result.failure += "; it said:\n" + said;
    }
    if (capture != nullptr)
        std::fclose(capture);
    return result;
}

} // namespace vortel::emulator
