#include "platform/program_directory.h"

#include <unistd.h>

#include <array>

namespace vortel {

std::string findProgramDirectory(const std::string& argv0) {
    std::size_t cut = argv0.find_last_of("/\\");
    if (cut != std::string::npos) return argv0.substr(0, cut + 1);
    std::array<char, 4096> target{};
    ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size() - 1);
    if (length <= 0) return std::string();
    std::string exe(target.data(), static_cast<std::size_t>(length));
    cut = exe.find_last_of('/');
    return cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
}

}  // namespace vortel
