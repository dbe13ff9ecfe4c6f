#pragma once
// Which RSP a run gets: the low-level plugin mupen64plus-rsp-z64, which runs
// the program's microcode, or the core's built-in dummy, which runs none.

#include <filesystem>
#include <string>

#include "n64shot/shot_options.h"

namespace vortel::emulator {

constexpr const char* RSP_PLUGIN_PACKAGE = "mupen64plus-rsp-z64";

// Where the plugin lies for the core library at `coreLibrary`: in the folder
// "mupen64plus" beside it, where Debian and the core's own install put the
// plugins. Empty when the core library's place is not known.
std::filesystem::path rspPluginBeside(const std::filesystem::path& coreLibrary);

struct RspSelection {
    // Empty: the core's dummy.
    std::filesystem::path plugin;
    // Set when the choice cannot be had.
    std::string error;
};

// `plugin` is where the plugin was looked for; `installed`, whether it is there.
RspSelection selectRsp(RspChoice asked, const std::filesystem::path& plugin, bool installed);

} // namespace vortel::emulator
