#pragma once

#include <string>

namespace vortel {

// The directory of the running program, ending in its separator: argv[0] up to
// its last '/' or '\\'; when argv[0] has neither, the directory of the real
// executable, so files installed beside the program are found however it was
// started.
std::string findProgramDirectory(const std::string& argv0);

}  // namespace vortel
