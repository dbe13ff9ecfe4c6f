#pragma once

#include <string>
#include <vector>

namespace vortel {

// The directory where the program's own files (the boot header, includes kept
// with the kit) are looked for, ending in its separator. It is the directory
// of the real executable, symbolic links followed, when `markerName` lies
// there (the build tree, or a copy of the program kept with its files);
// otherwise the installed data directory relative to it, when `markerName`
// lies there (bin/ beside share/vortel/); otherwise the executable's own.
// Without /proc it falls back to argv[0] up to its last '/' or '\\'.
std::string findProgramDirectory(const std::string& argv0, const std::string& markerName);

// The choice above for a known executable directory (ending in '/'), and the
// data directory relative to it.
std::string chooseProgramDirectory(const std::string& executableDirectory,
                                   const std::string& dataFromExecutable,
                                   const std::string& markerName);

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
