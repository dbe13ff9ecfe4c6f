/*
 * Creates a per-process scratch directory with mkdtemp and removes its listed files and the
 * directory itself, either when the owning object is destroyed or, through handlers installed at
 * creation, when one of the cleanup signals arrives. create() copies every path into fixed static
 * buffers before installing the handlers, since the handler may only read static storage. The
 * destructor unlinks the files, removes the directory and then restores the default handlers and
 * blanks the buffers, so a later signal finds nothing left to remove.
 */
#include "analysis/scratch_directory.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vortel::analysis {

namespace {

// A signal handler can only reach static storage and may only call
// async-signal-safe functions, so the paths to remove are prepared here in
// advance. There is one scratch directory per process.
constexpr std::size_t PATH_ROOM = 4096;
constexpr std::size_t SCRATCH_FILE_COUNT = std::size(SCRATCH_FILES);
char signalDirectory[PATH_ROOM];
char signalFiles[SCRATCH_FILE_COUNT][PATH_ROOM];
constexpr std::array<int, 5> CLEANUP_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void removeScratch() {
    for (auto& file : signalFiles)
        if (file[0] != '\0') ::unlink(file);
    if (signalDirectory[0] != '\0') ::rmdir(signalDirectory);
}

// Removes the scratch, then restores the default action and raises the signal again, so the
// process still ends the way that signal would have ended it.
void onSignal(int signalNumber) {
    removeScratch();
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Refuses a path that with its terminator would not fit, leaving the buffer untouched; an empty
// buffer means nothing to remove.
bool copyPath(char* target, const std::string& path) {
    if (path.size() >= PATH_ROOM) return false;
    std::memcpy(target, path.c_str(), path.size() + 1);
    return true;
}

void armSignals(const std::string& directory) {
    if (!copyPath(signalDirectory, directory)) return;
    for (std::size_t i = 0; i < SCRATCH_FILE_COUNT; ++i)
        copyPath(signalFiles[i], directory + "/" + SCRATCH_FILES[i]);
    for (int signalNumber : CLEANUP_SIGNALS) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void disarmSignals() {
    for (int signalNumber : CLEANUP_SIGNALS) ::signal(signalNumber, SIG_DFL);
    signalDirectory[0] = '\0';
    for (auto& file : signalFiles) file[0] = '\0';
}

}  // namespace

std::optional<ScratchDirectory> ScratchDirectory::create() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                          "/vortel-lint.XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) return std::nullopt;
    ScratchDirectory directory{std::string(buffer.data())};
    armSignals(directory.path_);
    return directory;
}

ScratchDirectory::ScratchDirectory(ScratchDirectory&& other) noexcept
    : path_(std::move(other.path_)) {
    // An empty path marks a moved-from object, whose destructor then removes nothing and leaves
    // the signal handlers in place.
    other.path_.clear();
}

ScratchDirectory::~ScratchDirectory() {
    if (path_.empty()) return;
    for (const char* name : SCRATCH_FILES) ::unlink(file(name).c_str());
    ::rmdir(path_.c_str());
    disarmSignals();
}

}  // namespace vortel::analysis
