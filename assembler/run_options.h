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
    bool makeHeader = false;
    bool romImage = false;
    bool sendImage = false;
};

enum class CommandLineRequest { Assemble, ShowAbout, ShowUsage };

// Examines the arguments after the program name from left to right and derives
// the output and header names.
CommandLineRequest parseCommandLine(const std::vector<std::string>& arguments,
                                    RunOptions& options);

// ".asm" is appended to a name that holds no '.' anywhere.
std::string applyDefaultExtension(const std::string& argument);

// The name up to and including its first '.', followed by `extension`.
std::string replaceFromFirstDot(const std::string& name, const std::string& extension);

}  // namespace vortel
