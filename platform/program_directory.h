#pragma once

#include <string>
#include <vector>

namespace vortel {

// The directory of the running program, ending in its separator: argv[0] up to
// its last '/' or '\\'; when argv[0] has neither, the directory of the real
// executable, so files installed beside the program are found however it was
// started.
std::string findProgramDirectory(const std::string& argv0);

// `path` up to and with its last '/'; empty when it has none.
std::string directoryOf(const std::string& path);

// Where a file named by a line (an include or incbin file) is looked for, in
// order: by its name, beside the program, then beside the file that names it
// (`namingDirectory`, the directory of that file as it was opened; empty for
// the source itself). The last place is left out for an absolute name and
// wherever it would repeat an earlier one.
std::vector<std::string> searchPaths(const std::string& name, const std::string& programDirectory,
                                     const std::string& namingDirectory);

}  // namespace vortel
