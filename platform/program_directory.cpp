#include "platform/program_directory.h"

#include <unistd.h>

#include <algorithm>
#include <array>

namespace vortel {

std::string findProgramDirectory(const std::string& argv0) {
    std::size_t cut = argv0.find_last_of("/\\");
    if (cut != std::string::npos) return argv0.substr(0, cut + 1);
    std::array<char, 4096> target{};
    ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size() - 1);
    if (length <= 0) return std::string();
    std::string exe(target.data(), static_cast<std::size_t>(length));
    return directoryOf(exe);
}

std::string directoryOf(const std::string& path) {
    const std::size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::vector<std::string> searchPaths(const std::string& name, const std::string& programDirectory,
                                     const std::string& namingDirectory) {
    std::vector<std::string> paths{name, programDirectory + name};
    if (name.empty() || name.front() == '/' || namingDirectory.empty()) return paths;
    std::string beside = namingDirectory;
    beside += name;
    if (std::find(paths.begin(), paths.end(), beside) == paths.end())
        paths.push_back(std::move(beside));
    return paths;
}

}  // namespace vortel
