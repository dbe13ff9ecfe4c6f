#pragma once

#include <string>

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

}  // namespace vortel
