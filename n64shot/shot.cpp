/*
 * Runs one n64shot job end to end: it chooses the RSP, loads the ROM image and runs it in the
 * core, then reports how the run stopped and writes the picture, dumps and expectation results.
 * Setup failures, an unfinished run and boot code that never started the program return early with
 * 2 or 3. Otherwise each output helper returns its own exit status and runShot keeps the highest,
 * so 2 outranks 1 and both outrank 0.
 */
#include "n64shot/shot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "n64shot/core_session.h"
#include "n64shot/picture.h"
#include "n64shot/rom_file.h"
#include "n64shot/rsp_choice.h"

namespace vortel::emulator {

namespace {

// MIPS register names in number order; none is over four characters, which the five-column padding
// in printRegisters relies on.
constexpr const char* REGISTER_NAMES[GPR_COUNT] = {
    "zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
    "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
    "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra"};

// counted(1, "frame") gives "1 frame", and counted(0, "frame") gives "0 frames".
std::string counted(std::uint64_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// Every pattern uses an ll conversion, hence the widening; 32 bytes hold the longest result,
// sixteen hex digits.
std::string format(const char* pattern, std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, static_cast<unsigned long long>(value));
    return text;
}

// "at 0x80000414 after 1234 instructions and 3 frames".
std::string whereItStopped(const RunResult& run) {
    return "at " + format("0x%08llX", run.finalPc) + " after " +
           counted(run.instructions, "instruction") + " and " + counted(run.frames, "frame");
}

void printRegisters(const RunResult& run, std::ostream& out) {
    out << "pc   " << format("%08llx", run.finalPc) << "\n";
    for (std::size_t r = 0; r < GPR_COUNT; ++r) {
        // "zero" gets one space and "at" three, so every value starts in column six, as pc's does.
        out << REGISTER_NAMES[r] << std::string(5 - std::strlen(REGISTER_NAMES[r]), ' ')
            << format("%016llx", run.registers.gpr[r]) << "\n";
    }
    out << "hi   " << format("%016llx", run.registers.hi) << "\n";
    out << "lo   " << format("%016llx", run.registers.lo) << "\n";
}

std::vector<std::uint8_t> bytesOf(const RunResult& run, const MemoryRange& range) {
    std::vector<std::uint8_t> bytes(range.length);
    for (std::uint32_t i = 0; i < range.length; ++i)
        bytes[i] = run.byteAt(range.offset + i);
    return bytes;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
               std::ostream& err) {
    // Open, write and flush failures all end in the one message, quoting errno as the failed step
    // left it.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    // Flushing first makes buffered write errors show in the stream state checked here.
    if (file && file.flush())
        return true;
    err << "n64shot: cannot write " << path << ": " << std::strerror(errno) << "\n";
    return false;
}

int writePicture(const ShotOptions& options, const RunResult& run, std::ostream& out,
                 std::ostream& err) {
    const auto picture = framebufferPicture(run);
    // No framebuffer counts as status 1, like a failed expectation; an unwritable file is 2.
    if (!picture) {
        err << "n64shot: " << options.image << ": no picture for " << options.picture
            << ": the video interface shows no 16- or 32-bit framebuffer\n";
        return EXIT_EXPECTATION_FAILED;
    }
    if (!writeFile(options.picture, encodePng(*picture), err))
        return EXIT_BAD_INPUT;
    out << "Wrote the " << picture->width << "x" << picture->height << " screen to "
        << options.picture << "\n";
    return EXIT_STOPPED;
}

int writeDumps(const ShotOptions& options, const RunResult& run, std::ostream& out,
               std::ostream& err) {
    int status = EXIT_STOPPED;
    // Every dump is attempted even after one fails; those without a file go to out as hex lines.
    for (const DumpRequest& dump : options.dumps) {
        const std::vector<std::uint8_t> bytes = bytesOf(run, dump.range);
        if (dump.file.empty())
            out << hexLines(dump.range.address, bytes);
        else if (!writeFile(dump.file, bytes, err))
            status = EXIT_BAD_INPUT;
    }
    return status;
}

int checkExpectations(const ShotOptions& options, const RunResult& run, std::ostream& err) {
    int status = EXIT_STOPPED;
    // All expectations are checked and every mismatch is reported, not just the first.
    for (const Expectation& expectation : options.expectations) {
        const std::vector<std::uint8_t> found = bytesOf(run, expectation.range);
        if (found == expectation.bytes)
            continue;
        err << "n64shot: " << options.image << ": at "
            << format("0x%08llX", expectation.range.address) << " expected "
            << hexBytes(expectation.bytes) << ", found " << hexBytes(found) << "\n";
        status = EXIT_EXPECTATION_FAILED;
    }
    return status;
}

// Exit status 3, or nothing when the run stopped as asked.
std::optional<int> reportUnfinished(const ShotOptions& options, const RunResult& run,
                                    std::ostream& out, std::ostream& err) {
    // Only CoreFailure and WallTime end the run here, both with 3; idle loops and reached counts
    // return nothing and go on to the outputs.
    if (run.reason == StopReason::CoreFailure) {
        err << "n64shot: " << options.image << ": the emulator core failed: " << run.failure
            << "\n";
        return EXIT_NOT_FINISHED;
    }
    if (run.reason != StopReason::WallTime)
        return std::nullopt;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(options.limits.maxWallTime).count();
    err << "n64shot: " << options.image << ": the time bound of " << counted(seconds, "second")
        << " was reached ";
    // With a failure message the stop position is not given, and the registers below are not
    // printed either.
    if (run.failure.empty())
        err << whereItStopped(run);
    else
        err << "(" << run.failure << ")";
    err << "; for a program that does not end in an idle loop, give --frames N (counted only "
           "while the video interface runs) or --instructions N\n";
    if (options.registers && run.failure.empty())
        printRegisters(run, out);
    return EXIT_NOT_FINISHED;
}

} // namespace

int runShot(const ShotOptions& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path plugin = rspPluginBeside(coreLibraryPath());
    std::error_code ignored;
    // The error_code overload turns a failed check into false instead of throwing; an empty path
    // skips the check.
    const bool installed = !plugin.empty() && std::filesystem::is_regular_file(plugin, ignored);
    const RspSelection rsp = selectRsp(options.rsp, plugin, installed);
    if (!rsp.error.empty()) {
        err << "n64shot: " << rsp.error << "\n";
        return EXIT_BAD_INPUT;
    }
    // The default depends on the machine: say what it came to.
    if (options.verbose)
        err << "n64shot: RSP: "
            << (rsp.plugin.empty() ? "the core's dummy, which runs no microcode"
                                   : "the plugin " + rsp.plugin.string())
            << "\n";
    const RomImage image = loadRomImage(options.image);
    if (!image.error.empty()) {
        err << "n64shot: " << image.error << "\n";
        return EXIT_BAD_INPUT;
    }
    const RunResult run = runImage(image.bytes, options.limits, rsp.plugin,
                                   options.verbose ? CoreOutput::Shown : CoreOutput::HeldBack);
    if (const auto status = reportUnfinished(options, run, out, err))
        return *status;
    out << options.image << ": " << stopReasonName(run.reason) << " " << whereItStopped(run)
        << " (" << run.wallTime.count() << " ms)\n";
    // The boot code stays in its own loop when the check words do not match.
    if (run.reason == StopReason::IdleLoop && !run.leftBootArea) {
        err << "n64shot: " << options.image
            << ": the boot code did not start the program; are the image's check words right? "
               "(tarnwick recomputes them)\n";
        return EXIT_BAD_INPUT;
    }
    if (options.registers)
        printRegisters(run, out);
    int status = EXIT_STOPPED;
    // Picture, dumps, then expectations, each run whatever came before: a failed dump (2) and a
    // failed expectation (1) give 2.
    if (!options.picture.empty())
        status = std::max(status, writePicture(options, run, out, err));
    status = std::max(status, writeDumps(options, run, out, err));
    return std::max(status, checkExpectations(options, run, err));
}

} // namespace vortel::emulator
