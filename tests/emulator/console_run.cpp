/*
 * Runs a console image in the mupen64plus core inside a forked child and returns what happened.
 * The child starts the core with a scratch folder, selects the pure interpreter with the debugger
 * on, and steps it. onInstruction counts instructions, notes the first pc outside the boot area,
 * and stops on a branch-to-itself loop, the instruction budget or the wall time, copying RDRAM and
 * the VI registers before the core frees them. The child writes a fixed header, the failure text,
 * RDRAM and VI through a pipe, and the parent reads them in that order under a deadline.
 * RunResult's accessors then read the copied memory.
 */
#include "console_run.h"

#define M64P_CORE_PROTOTYPES
#include <m64p_config.h>
#include <m64p_debugger.h>
#include <m64p_frontend.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vortel::emulator {

namespace {

constexpr int CORE_API_VERSION = 0x020001;
// The clock is read only once every 65536 instructions to keep the callback cheap, so the wall
// time can overrun by up to that many instructions.
constexpr std::uint64_t CLOCK_CHECK_INTERVAL = 0x10000;
constexpr std::chrono::seconds CHILD_GRACE{20};
// Values of the primary opcode field (bits 31 to 26) that branchesToItself recognizes.
constexpr std::uint32_t OPCODE_J = 2;
constexpr std::uint32_t OPCODE_BEQ = 4;

// previousPc and pcBeforePrevious hold the last two pcs stepped, and stopping turns later
// callbacks into no-ops once a stop was asked for.
struct RunContext {
    RunLimits limits;
    RunResult result;
    std::chrono::steady_clock::time_point start;
    std::uint32_t previousPc = 0;
    std::uint32_t pcBeforePrevious = 0;
    bool stopping = false;
};

// The core's debugger callbacks carry no context; this is the run they report to.
RunContext* activeRun = nullptr;

bool insideBootArea(std::uint32_t pc) {
    return pc >= BOOT_AREA_START && pc < BOOT_AREA_END;
}

// beq r, r, self (any register pair that is equal) or j self.
bool branchesToItself(std::uint32_t pc, std::uint32_t word) {
    // For beq, equal rs and rt fields always branch, and offset 0xFFFF is minus one word, which
    // from the delay slot pc + 4 lands back on pc. For j, the top four bits of pc + 4 are kept, so
    // j at 0x80000400 needs field 0x100 (0x400 / 4).
    const std::uint32_t opcode = word >> 26;
    if (opcode == OPCODE_BEQ)
        return ((word >> 21) & 31) == ((word >> 16) & 31) && (word & 0xFFFF) == 0xFFFF;
    if (opcode == OPCODE_J)
        return (((pc + 4) & 0xF0000000) | ((word & 0x3FFFFFF) << 2)) == pc;
    return false;
}

// Each copy is skipped when the core returns no pointer, leaving that part of the result as it
// was.
void snapshotMachine(RunResult& result) {
    if (const auto* rdram =
            static_cast<const std::uint32_t*>(DebugMemGetPointer(M64P_DBG_PTR_RDRAM)))
        result.rdram.assign(rdram, rdram + RDRAM_BYTES / 4);
    if (const auto* vi = static_cast<const std::uint32_t*>(DebugMemGetPointer(M64P_DBG_PTR_VI_REG)))
        std::copy(vi, vi + VI_REGISTER_COUNT, result.vi.begin());
}

// stopping is set first so any callback before the stop takes effect returns at once.
void stopRun(RunContext& run, StopReason reason, std::uint32_t pc) {
    run.stopping = true;
    run.result.reason = reason;
    run.result.finalPc = pc;
    // The core frees its memory when the emulation ends: copy it now.
    snapshotMachine(run.result);
    // This only asks for a stop; the EXECUTE command in execute returns once the core has ended.
    CoreDoCommand(M64CMD_STOP, 0, nullptr);
}

// Stepping mode makes the core call onInstruction before each instruction.
void onDebuggerInit() {
    DebugSetRunState(M64P_DBG_RUNSTATE_STEPPING);
}

// Called before every instruction while the debugger is stepping.
void onInstruction(unsigned int pc) {
    RunContext* run = activeRun;
    // Callbacks outside execute, or after a stop was requested, change nothing.
    if (run == nullptr || run->stopping)
        return;
    RunResult& result = run->result;
    ++result.instructions;
    if (!result.leftBootArea && !insideBootArea(pc)) {
        result.leftBootArea = true;
        result.firstPcOutsideBootArea = pc;
    }
    // A branch to itself alternates with its delay slot, or repeats alone where
    // the core skips an idle loop's delay slot to reach the next interrupt sooner.
    const bool repeating =
        pc == run->previousPc || (pc == run->pcBeforePrevious && run->previousPc == pc + 4);
    if (repeating && branchesToItself(pc, DebugMemRead32(pc))) {
        stopRun(*run, StopReason::IdleLoop, pc);
        return;
    }
    // The history shifts only after the loop test, so the test compares this pc with the two
    // before it.
    run->pcBeforePrevious = run->previousPc;
    run->previousPc = pc;
    // The count already includes this instruction, so maxInstructions 1 stops on the first one;
    // the budget is checked before the wall time.
    if (result.instructions >= run->limits.maxInstructions) {
        stopRun(*run, StopReason::InstructionBudget, pc);
    } else if (result.instructions % CLOCK_CHECK_INTERVAL == 0 &&
               std::chrono::steady_clock::now() - run->start > run->limits.maxWallTime) {
        stopRun(*run, StopReason::WallTime, pc);
    }
}

// DebugSetCallbacks takes this callback, but nothing is done on a vertical interrupt.
void onVerticalInterrupt() {}

// Only error-level messages are printed; all others are dropped.
void onCoreMessage(void*, int level, const char* message) {
    if (level == M64MSG_ERROR)
        std::fprintf(stderr, "mupen64plus: %s\n", message);
}

// The core keeps its configuration and save files under this folder, not the user's.
class ScratchFolder {
  public:
    // mkdtemp fills in the XXXXXX in place. On failure path_ stays empty, which runInThisProcess
    // reports.
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vortel-emu-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    // Removes the folder with everything the core wrote. The error_code overload keeps the
    // destructor from throwing.
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Returns empty on success, or a reason; the && chain stops at the first refused parameter. It
// runs after CoreStartup and before the debugger callbacks are set.
std::string configure(const std::string& folder) {
    m64p_handle core = nullptr;
    if (ConfigOpenSection("Core", &core) != M64ERR_SUCCESS)
        return "no Core configuration section";
    const int pureInterpreter = 0; // the recompilers never call the debugger
    const int yes = 1;
    const int no = 0;
    const char* folderText = folder.c_str();
    const bool ok =
        ConfigSetParameter(core, "R4300Emulator", M64TYPE_INT, &pureInterpreter) ==
            M64ERR_SUCCESS &&
        ConfigSetParameter(core, "EnableDebugger", M64TYPE_BOOL, &yes) == M64ERR_SUCCESS &&
        ConfigSetParameter(core, "DisableExtraMem", M64TYPE_BOOL, &yes) == M64ERR_SUCCESS &&
        ConfigSetParameter(core, "OnScreenDisplay", M64TYPE_BOOL, &no) == M64ERR_SUCCESS &&
        ConfigSetParameter(core, "SaveSRAMPath", M64TYPE_STRING, folderText) == M64ERR_SUCCESS &&
        ConfigSetParameter(core, "SaveStatePath", M64TYPE_STRING, folderText) == M64ERR_SUCCESS &&
        ConfigSetParameter(core, "ScreenshotPath", M64TYPE_STRING, folderText) == M64ERR_SUCCESS;
    return ok ? std::string() : "the Core configuration was refused";
}

// Attached in this order before the run and detached after it.
constexpr m64p_plugin_type PLUGIN_TYPES[] = {M64PLUGIN_GFX, M64PLUGIN_AUDIO, M64PLUGIN_INPUT,
                                             M64PLUGIN_RSP};

// The image is copied because ROM_OPEN takes a writable pointer and the span is const. activeRun
// is set only around EXECUTE, so no callback reaches a finished run.
std::string execute(std::span<const std::uint8_t> image, RunContext& run) {
    std::vector<std::uint8_t> copy(image.begin(), image.end());
    if (CoreDoCommand(M64CMD_ROM_OPEN, static_cast<int>(copy.size()), copy.data()) !=
        M64ERR_SUCCESS)
        return "the core did not accept the image";
    std::string failure;
    // A null library handle selects the core's built-in dummy plugin; the RSP
    // slot must be filled too, or the core crashes when the run ends.
    for (m64p_plugin_type type : PLUGIN_TYPES)
        if (failure.empty() && CoreAttachPlugin(type, nullptr) != M64ERR_SUCCESS)
            failure = "a dummy plugin could not be attached";
    if (failure.empty()) {
        activeRun = &run;
        if (CoreDoCommand(M64CMD_EXECUTE, 0, nullptr) != M64ERR_SUCCESS)
            failure = "the core could not run the image";
        activeRun = nullptr;
    }
    // Detaching and ROM_CLOSE run even after a failure, and their results are ignored.
    for (m64p_plugin_type type : PLUGIN_TYPES)
        CoreDetachPlugin(type);
    CoreDoCommand(M64CMD_ROM_CLOSE, 0, nullptr);
    return failure;
}

// One run of the core; the core cannot be started a second time in the same process.
RunResult runInThisProcess(std::span<const std::uint8_t> image, const RunLimits& limits) {
    // Once CoreStartup succeeds, every later failure still reaches CoreShutdown before the result
    // is built.
    RunContext run;
    run.limits = limits;
    run.start = std::chrono::steady_clock::now();
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        run.result.failure = "no scratch folder for the core";
        return run.result;
    }
    if (CoreStartup(CORE_API_VERSION, scratch.path().c_str(), nullptr, nullptr, onCoreMessage,
                    nullptr, nullptr) != M64ERR_SUCCESS) {
        run.result.failure = "the core did not start";
        return run.result;
    }
    std::string failure = configure(scratch.path());
    if (failure.empty() &&
        DebugSetCallbacks(onDebuggerInit, onInstruction, onVerticalInterrupt) != M64ERR_SUCCESS)
        failure = "the core has no debugger";
    if (failure.empty())
        failure = execute(image, run);
    CoreShutdown();

    // Timing starts before the scratch folder is made, so it includes core start-up and shutdown.
    run.result.wallTime = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - run.start);
    if (!failure.empty()) {
        run.result.reason = StopReason::CoreFailure;
        run.result.failure = failure;
    } else if (!run.stopping) {
        run.result.reason = StopReason::CoreFailure;
        run.result.failure = "the emulation ended by itself";
    }
    return run.result;
}

// The result crosses from the child to the parent as raw bytes through a pipe.
class ResultPipe {
  public:
    explicit ResultPipe(int fd) : fd_(fd) {}

    // Loops until every byte is written, retrying on EINTR; a write of zero or an error returns
    // false.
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
            // The time left is recomputed each round, so the whole transfer shares one deadline. A
            // read of 0 means the child closed its end early.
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

// Sent byte for byte, padding included; after fork both ends run the same program, so the layout
// matches.
struct ResultHeader {
    StopReason reason;
    std::uint32_t finalPc;
    std::uint64_t instructions;
    bool leftBootArea;
    std::uint32_t firstPcOutsideBootArea;
    std::int64_t wallTimeMs;
    std::uint64_t failureSize;
    std::uint64_t rdramWords;
};

// Each part is sent only if the earlier ones went through. A short transfer makes the parent's
// receive fail at end of file or at the deadline.
void sendResult(ResultPipe& pipe, const RunResult& result) {
    const ResultHeader header{result.reason,
                              result.finalPc,
                              result.instructions,
                              result.leftBootArea,
                              result.firstPcOutsideBootArea,
                              result.wallTime.count(),
                              result.failure.size(),
                              result.rdram.size()};
    if (pipe.put(&header, sizeof header) &&
        pipe.put(result.failure.data(), result.failure.size()) &&
        pipe.put(result.rdram.data(), result.rdram.size() * 4))
        pipe.put(result.vi.data(), sizeof result.vi);
}

bool receiveResult(ResultPipe& pipe, RunResult& result,
                   std::chrono::steady_clock::time_point deadline) {
    // Both sizes are bounded before anything is resized: at most 65536 bytes of failure text and
    // no more words than RDRAM holds.
    ResultHeader header{};
    if (!pipe.get(&header, sizeof header, deadline) || header.failureSize > 0x10000 ||
        header.rdramWords > RDRAM_BYTES / 4)
        return false;
    result.reason = header.reason;
    result.finalPc = header.finalPc;
    result.instructions = header.instructions;
    result.leftBootArea = header.leftBootArea;
    result.firstPcOutsideBootArea = header.firstPcOutsideBootArea;
    result.wallTime = std::chrono::milliseconds(header.wallTimeMs);
    result.failure.resize(header.failureSize);
    result.rdram.resize(header.rdramWords);
    return pipe.get(result.failure.data(), result.failure.size(), deadline) &&
           pipe.get(result.rdram.data(), result.rdram.size() * 4, deadline) &&
           pipe.get(result.vi.data(), sizeof result.vi, deadline);
}

} // namespace

// Any value outside the four named reasons gives "?".
const char* stopReasonName(StopReason reason) {
    switch (reason) {
    case StopReason::IdleLoop:
        return "idle loop";
    case StopReason::InstructionBudget:
        return "instruction budget spent";
    case StopReason::WallTime:
        return "wall time spent";
    case StopReason::CoreFailure:
        return "core failure";
    }
    return "?";
}

// The mask maps both 0x80000404 and 0xA0000404 to word 0x404 / 4 = 257, and the low two bits are
// ignored. Addresses past the copied RDRAM read 0.
std::uint32_t RunResult::wordAt(std::uint32_t address) const {
    const std::uint32_t physical = address & 0x1FFFFFFF;
    if (physical / 4 >= rdram.size())
        return 0;
    return rdram[physical / 4];
}

// Words hold bytes most significant first: address bit 1 set gives shift 16 - 16 = 0 (low half),
// and clear gives shift 16 (high half).
std::uint16_t RunResult::halfAt(std::uint32_t address) const {
    return static_cast<std::uint16_t>(wordAt(address) >> (16 - 8 * (address & 2)));
}

// An offset of 0 shifts by 24 for the most significant byte, and an offset of 3 shifts by 0 for
// the least.
std::uint8_t RunResult::byteAt(std::uint32_t address) const {
    return static_cast<std::uint8_t>(wordAt(address) >> (24 - 8 * (address & 3)));
}

RunResult runImage(std::span<const std::uint8_t> image, const RunLimits& limits) {
    // The core runs in a child process: it can be started once per process only,
    // and a core that hangs or crashes must not take the caller with it.
    RunResult result;
    int ends[2];
    if (::pipe(ends) != 0) {
        result.failure = "no pipe to the emulator";
        return result;
    }
    // Buffered output is flushed before fork so it is not written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        result.failure = "the emulator could not be started";
        return result;
    }
    // The child exits with _exit, which skips atexit handlers and the static destructors of the
    // state copied from the parent.
    if (child == 0) {
        ::close(ends[0]);
        ResultPipe pipe(ends[1]);
        sendResult(pipe, runInThisProcess(image, limits));
        // _exit does not flush stdio, so the child flushes first.
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(ends[1]);
    // The parent's write end is closed, so once the child exits a read sees end of file instead of
    // waiting for the deadline.
    ResultPipe pipe(ends[0]);
    const auto start = std::chrono::steady_clock::now();
    // The child stops itself at the wall time; the grace covers start-up and the copy.
    const bool received = receiveResult(pipe, result, start + limits.maxWallTime + CHILD_GRACE);
    ::close(ends[0]);
    // The child is killed before waitpid when no full result came, so the wait cannot hang.
    if (!received)
        ::kill(child, SIGKILL);
    int status = 0;
    // Retries on EINTR so the child is reaped in every case.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!received) {
        result = RunResult();
        result.wallTime = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // A signal other than the parent's own SIGKILL means the child died by itself. Otherwise
        // it was killed or exited without a full result, and the run counts as out of time.
        if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) {
            result.failure = "the emulator crashed with signal " + std::to_string(WTERMSIG(status));
        } else {
            result.reason = StopReason::WallTime;
            result.failure = "the emulator did not answer in time";
        }
    }
    return result;
}

} // namespace vortel::emulator
