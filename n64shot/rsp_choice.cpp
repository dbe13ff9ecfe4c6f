/*
 * Turns the requested RSP into a plugin path or an error: rspPluginBeside says where the plugin
 * would lie, and selectRsp combines the request with whether it is there.
 */
#include "n64shot/rsp_choice.h"

namespace vortel::emulator {

std::filesystem::path rspPluginBeside(const std::filesystem::path& coreLibrary) {
    // A bare file name gives no folder to look in; the empty path then counts as not usable.
    if (!coreLibrary.has_parent_path())
        return {};
    return coreLibrary.parent_path() / "mupen64plus" / (std::string(RSP_PLUGIN_PACKAGE) + ".so");
}

RspSelection selectRsp(RspChoice asked, const std::filesystem::path& plugin, bool installed) {
    RspSelection selection;
    const bool usable = installed && !plugin.empty();
    switch (asked) {
    case RspChoice::None:
        break;
    // Default quietly falls back to the dummy; only Lle makes a missing plugin an error.
    case RspChoice::Default:
        if (usable)
            selection.plugin = plugin;
        break;
    case RspChoice::Lle:
        if (usable) {
            selection.plugin = plugin;
            break;
        }
        selection.error = std::string("--rsp=lle needs the RSP plugin ") + RSP_PLUGIN_PACKAGE +
                          ", which is not installed (" +
                          (plugin.empty() ? std::string("the emulator core's folder is not known")
                                          : "no " + plugin.string()) +
                          "); install it, or run with --rsp=none";
        break;
    }
    return selection;
}

} // namespace vortel::emulator
