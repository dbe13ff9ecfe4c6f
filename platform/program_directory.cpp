/*
 * Finds the directory holding the program's own files and orders the places where a named file is
 * looked for. findProgramDirectory resolves the executable through /proc/self/exe, and
 * chooseProgramDirectory then tests the marker there and in the data directory relative to it.
 */
#include "platform/program_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>

#ifndef VORTEL_DATA_FROM_PROGRAM
// The default is relative to the executable's directory, and a build may define another.
#define VORTEL_DATA_FROM_PROGRAM "../share/vortel/"
#endif

namespace vortel {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string directoryOfArgument(const std::string& argv0) {
    // Accepts both '/' and '\\', unlike directoryOf, which cuts only at '/'.
    const std::size_t cut = argv0.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : argv0.substr(0, cut + 1);
}

// The kernel's path of the running executable, every link resolved; empty without /proc.
std::string executableDirectory() {
    std::array<char, 4096> target{};
    // The size leaves one byte spare; readlink writes no terminator, and the string is built from
    // the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size() - 1);
    if (length <= 0) return std::string();
    const std::string exe(target.data(), static_cast<std::size_t>(length));
    return directoryOf(exe);
}

}  // namespace

std::string directoryOf(const std::string& path) {
    const std::size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::vector<std::string> searchPaths(const std::string& name, const std::string& programDirectory,
                                     const std::string& namingDirectory) {
    // The first two entries are always present, even when they are equal, for example with an
    // empty programDirectory.
    std::vector<std::string> paths{name, programDirectory + name};
    if (name.empty() || name.front() == '/' || namingDirectory.empty()) return paths;
    std::string beside = namingDirectory;
    beside += name;
    // For "inc.s" named from "lib/", "lib/inc.s" is added unless an earlier entry already equals
    // it.
    if (std::find(paths.begin(), paths.end(), beside) == paths.end())
        paths.push_back(std::move(beside));
    return paths;
}

std::string chooseProgramDirectory(const std::string& executableDirectory,
                                   const std::string& dataFromExecutable,
                                   const std::string& markerName) {
    if (isRegularFile(executableDirectory + markerName)) return executableDirectory;
    // The executable's directory holds no links, so ".." can be folded away; the
    // folded name is what the dependency file and messages show.
    std::string data =
        std::filesystem::path(executableDirectory + dataFromExecutable).lexically_normal().string();
    // Normalizing "x/bin/../share/vortel/" gives "x/share/vortel/"; this adds a '/' to any
    // normalized result that lacks one.
    if (!data.empty() && data.back() != '/') data += '/';
    if (isRegularFile(data + markerName)) return data;
    return executableDirectory;
}

std::string findProgramDirectory(const std::string& argv0, const std::string& markerName) {
    const std::string real = executableDirectory();
    // Without /proc, argv[0] is used and no marker is checked.
    if (real.empty()) return directoryOfArgument(argv0);
    return chooseProgramDirectory(real, VORTEL_DATA_FROM_PROGRAM, markerName);
}

}  // namespace vortel
