#pragma once
// n64shot's command line: n64shot <rom image> [<png file>] [options].

#include <span>
#include <string>
#include <vector>

#include "n64shot/console_run.h"
#include "n64shot/memory_request.h"

namespace vortel::emulator {

// Which RSP the core runs: Default is Lle where the plugin is installed.
enum class RspChoice { Default, Lle, None };

struct ShotOptions {
    std::string image;
    // Empty: no picture is written.
    std::string picture;
    RunLimits limits;
    std::vector<DumpRequest> dumps;
    std::vector<Expectation> expectations;
    RspChoice rsp = RspChoice::Default;
    bool registers = false;
    bool verbose = false;
};

enum class CommandLineKind { Run, Help, Version, Error };

struct CommandLine {
    CommandLineKind kind = CommandLineKind::Error;
    ShotOptions options;
    // What is wrong, for CommandLineKind::Error.
    std::string error;
};

// `arguments` without the program name. Long options may be abbreviated while
// the abbreviation is unambiguous, take their value as "--name value" or
// "--name=value", and may stand before, between or after the files; "--" ends them.
CommandLine parseCommandLine(std::span<const std::string> arguments);

const char* usageText();

} // namespace vortel::emulator
