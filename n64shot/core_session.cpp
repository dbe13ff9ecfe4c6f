#include "n64shot/core_session.h"

#define M64P_CORE_PROTOTYPES
#include <m64p_common.h>
#include <m64p_config.h>
#include <m64p_debugger.h>
#include <m64p_frontend.h>

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vortel::emulator {

namespace {

constexpr int CORE_API_VERSION = 0x020001;
// The core's API major version is in its name; n64shot links against it.
constexpr const char* CORE_LIBRARY_NAME = "libmupen64plus.so.2";
constexpr std::uint64_t CLOCK_CHECK_INTERVAL = 0x10000;
constexpr std::uint32_t OPCODE_J = 2;
constexpr std::uint32_t OPCODE_BEQ = 4;

struct RunContext {
    RunLimits limits;
    CoreOutput output = CoreOutput::HeldBack;
    RunResult result;
    std::chrono::steady_clock::time_point start;
    // From the image's header; the program's count starts when the PC first reaches it.
    std::uint32_t entryPc = 0;
    bool programStarted = false;
    // Boot code included: paces the clock checks, which must go on while it runs.
    std::uint64_t executed = 0;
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
    const std::uint32_t opcode = word >> 26;
    if (opcode == OPCODE_BEQ)
        return ((word >> 21) & 31) == ((word >> 16) & 31) && (word & 0xFFFF) == 0xFFFF;
    if (opcode == OPCODE_J)
        return (((pc + 4) & 0xF0000000) | ((word & 0x3FFFFFF) << 2)) == pc;
    return false;
}

// Bytes 8 to 11 of the header, most significant first.
std::uint32_t entryAddress(std::span<const std::uint8_t> image) {
    constexpr std::size_t ENTRY_OFFSET = 8;
    std::uint32_t address = 0;
    for (std::size_t i = 0; i < 4 && ENTRY_OFFSET + i < image.size(); ++i)
        address = address << 8 | image[ENTRY_OFFSET + i];
    return address;
}

void snapshotRegisters(CpuRegisters& registers) {
    if (const auto* gpr = static_cast<const std::uint64_t*>(DebugGetCPUDataPtr(M64P_CPU_REG_REG)))
        std::copy(gpr, gpr + GPR_COUNT, registers.gpr.begin());
    if (const auto* hi = static_cast<const std::uint64_t*>(DebugGetCPUDataPtr(M64P_CPU_REG_HI)))
        registers.hi = *hi;
    if (const auto* lo = static_cast<const std::uint64_t*>(DebugGetCPUDataPtr(M64P_CPU_REG_LO)))
        registers.lo = *lo;
}

void snapshotMachine(RunResult& result) {
    if (const auto* rdram =
            static_cast<const std::uint32_t*>(DebugMemGetPointer(M64P_DBG_PTR_RDRAM)))
        result.rdram.assign(rdram, rdram + RDRAM_BYTES / 4);
    if (const auto* vi = static_cast<const std::uint32_t*>(DebugMemGetPointer(M64P_DBG_PTR_VI_REG)))
        std::copy(vi, vi + VI_REGISTER_COUNT, result.vi.begin());
    snapshotRegisters(result.registers);
}

void stopRun(RunContext& run, StopReason reason, std::uint32_t pc) {
    run.stopping = true;
    run.result.reason = reason;
    run.result.finalPc = pc;
    // The core frees its memory when the emulation ends: copy it now.
    snapshotMachine(run.result);
    CoreDoCommand(M64CMD_STOP, 0, nullptr);
}

bool wallTimeSpent(const RunContext& run) {
    return std::chrono::steady_clock::now() - run.start > run.limits.maxWallTime;
}

void onDebuggerInit() {
    DebugSetRunState(M64P_DBG_RUNSTATE_STEPPING);
    // Where the program idles, frames come faster than the console's 60 a second.
    int unlimited = 0;
    CoreDoCommand(M64CMD_CORE_STATE_SET, M64CORE_SPEED_LIMITER, &unlimited);
}

// Called before every instruction while the debugger is stepping.
void onInstruction(unsigned int pc) {
    RunContext* run = activeRun;
    if (run == nullptr || run->stopping)
        return;
    RunResult& result = run->result;
    ++run->executed;
    // Counted once it has run: the PC is that of the next instruction of the program.
    if (run->programStarted)
        ++result.instructions;
    else if (pc == run->entryPc)
        run->programStarted = true;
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
    run->pcBeforePrevious = run->previousPc;
    run->previousPc = pc;
    if (run->limits.maxInstructions != 0 && result.instructions >= run->limits.maxInstructions)
        stopRun(*run, StopReason::InstructionCount, pc);
    else if (run->executed % CLOCK_CHECK_INTERVAL == 0 && wallTimeSpent(*run))
        stopRun(*run, StopReason::WallTime, pc);
}

void onVerticalInterrupt() {
    RunContext* run = activeRun;
    if (run == nullptr || run->stopping)
        return;
    ++run->result.frames;
    // The next instruction is not known here; the last one seen stands for it.
    if (run->limits.maxFrames != 0 && run->result.frames >= run->limits.maxFrames)
        stopRun(*run, StopReason::FrameCount, run->previousPc);
    else if (wallTimeSpent(*run))
        stopRun(*run, StopReason::WallTime, run->previousPc);
}

// Held back, only errors are written: they end up in the report of a failed core.
void onCoreMessage(void* context, int level, const char* message) {
    const auto* run = static_cast<const RunContext*>(context);
    if (level == M64MSG_ERROR || run->output == CoreOutput::Shown)
        std::fprintf(stderr, "mupen64plus: %s\n", message);
}

// The core keeps its configuration and save files under this folder, not the user's.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vortel-emu-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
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

// The RSP plugin's library, loaded and started for one run, and unloaded
// when it goes.
class RspPlugin {
  public:
    RspPlugin() = default;
    RspPlugin(const RspPlugin&) = delete;
    RspPlugin& operator=(const RspPlugin&) = delete;
    ~RspPlugin() {
        shutdown();
        if (library_ != nullptr)
            ::dlclose(library_);
        if (core_ != nullptr)
            ::dlclose(core_);
    }

    // Needs the core started: the plugin reads its configuration through it.
    std::string start(const std::filesystem::path& path, RunContext& run) {
        const std::string where = "the RSP plugin " + path.string();
        library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr)
            return where + " could not be loaded: " + ::dlerror();
        const auto version = symbol<ptr_PluginGetVersion>("PluginGetVersion");
        const auto startup = symbol<ptr_PluginStartup>("PluginStartup");
        m64p_plugin_type type = M64PLUGIN_NULL;
        int pluginVersion = 0;
        int apiVersion = 0;
        const char* name = nullptr;
        int capabilities = 0;
        if (version == nullptr || startup == nullptr ||
            version(&type, &pluginVersion, &apiVersion, &name, &capabilities) != M64ERR_SUCCESS)
            return where + " is not a mupen64plus plugin";
        if (type != M64PLUGIN_RSP)
            return where + " is not an RSP plugin";
        core_ = ::dlopen(CORE_LIBRARY_NAME, RTLD_NOW | RTLD_NOLOAD);
        if (core_ == nullptr)
            return "the core library cannot be handed to the RSP plugin";
        if (startup(core_, &run, onCoreMessage) != M64ERR_SUCCESS)
            return where + " did not start";
        started_ = true;
        return {};
    }

    // Once the core has let go of it, before the core shuts down.
    void shutdown() {
        if (started_)
            if (auto pluginShutdown = symbol<ptr_PluginShutdown>("PluginShutdown"))
                pluginShutdown();
        started_ = false;
    }

    m64p_dynlib_handle handle() const { return library_; }

  private:
    template <typename Function> Function symbol(const char* name) const {
        return reinterpret_cast<Function>(::dlsym(library_, name));
    }

    void* library_ = nullptr;
    void* core_ = nullptr;
    bool started_ = false;
};

constexpr m64p_plugin_type PLUGIN_TYPES[] = {M64PLUGIN_GFX, M64PLUGIN_AUDIO, M64PLUGIN_INPUT,
                                             M64PLUGIN_RSP};

// `rsp`: the RSP plugin's library, or null for the core's dummy.
std::string execute(std::span<const std::uint8_t> image, m64p_dynlib_handle rsp,
                    RunContext& run) {
    std::vector<std::uint8_t> copy(image.begin(), image.end());
    if (CoreDoCommand(M64CMD_ROM_OPEN, static_cast<int>(copy.size()), copy.data()) !=
        M64ERR_SUCCESS)
        return "the core did not accept the image";
    std::string failure;
    // A null library handle selects the core's built-in dummy plugin; the RSP
    // slot must be filled too, or the core crashes when the run ends. The core
    // takes a plugin only once an image is open.
    for (m64p_plugin_type type : PLUGIN_TYPES) {
        const m64p_dynlib_handle library = type == M64PLUGIN_RSP ? rsp : nullptr;
        if (failure.empty() && CoreAttachPlugin(type, library) != M64ERR_SUCCESS)
            failure = library == nullptr ? "a dummy plugin could not be attached"
                                         : "the core refused the RSP plugin";
    }
    if (failure.empty()) {
        activeRun = &run;
        if (CoreDoCommand(M64CMD_EXECUTE, 0, nullptr) != M64ERR_SUCCESS)
            failure = "the core could not run the image";
        activeRun = nullptr;
    }
    for (m64p_plugin_type type : PLUGIN_TYPES)
        CoreDetachPlugin(type);
    CoreDoCommand(M64CMD_ROM_CLOSE, 0, nullptr);
    return failure;
}

} // namespace

std::filesystem::path coreLibraryPath() {
    void* core = ::dlopen(CORE_LIBRARY_NAME, RTLD_LAZY | RTLD_NOLOAD);
    if (core == nullptr)
        return {};
    std::filesystem::path path;
    link_map* map = nullptr;
    if (::dlinfo(core, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
        path = map->l_name;
    ::dlclose(core);
    return path;
}

RunResult runInThisProcess(std::span<const std::uint8_t> image, const RunLimits& limits,
                           const std::filesystem::path& rspPlugin, CoreOutput output) {
    RunContext run;
    run.limits = limits;
    run.output = output;
    run.start = std::chrono::steady_clock::now();
    run.entryPc = entryAddress(image);
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        run.result.failure = "no scratch folder for the core";
        return run.result;
    }
    if (CoreStartup(CORE_API_VERSION, scratch.path().c_str(), nullptr, &run, onCoreMessage,
                    nullptr, nullptr) != M64ERR_SUCCESS) {
        run.result.failure = "the core did not start";
        return run.result;
    }
    std::string failure = configure(scratch.path());
    if (failure.empty() &&
        DebugSetCallbacks(onDebuggerInit, onInstruction, onVerticalInterrupt) != M64ERR_SUCCESS)
        failure = "the core has no debugger";
    RspPlugin rsp;
    if (failure.empty() && !rspPlugin.empty())
        failure = rsp.start(rspPlugin, run);
    if (failure.empty())
        failure = execute(image, rsp.handle(), run);
    rsp.shutdown();
    CoreShutdown();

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

} // namespace vortel::emulator
