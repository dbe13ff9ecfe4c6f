#pragma once
// vortel's command line and the file names derived from it.

#include <optional>
#include <string>
#include <vector>

namespace vortel {

struct RunOptions {
    std::optional<std::string> sourceName;
    std::optional<std::string> outputName;
    std::optional<std::string> headerName;
    std::optional<std::string> dependencyName;  // -d: a make rule for the output
    bool makeHeader = false;
    bool makeDependencies = false;
    bool romImage = false;
    bool sendImage = false;
};

enum class CommandLineRequest { Assemble, ShowAbout, ShowUsage };

// Examines the arguments after the program name from left to right and derives
// the output and header names.
CommandLineRequest parseCommandLine(const std::vector<std::string>& arguments,
                                    RunOptions& options);

// ".asm" is appended when the file name, the part after the last '/', holds no '.'.
std::string applyDefaultExtension(const std::string& argument);

// The path with the extension of its file name (from the last '.') replaced by
// ".d", or ".d" added where the file name has none.
std::string dependencyFileName(const std::string& outputName);

// The path up to and including the first '.' of its file name, followed by `extension`.
std::string replaceFromFirstDot(const std::string& name, const std::string& extension);

}  // namespace vortel
