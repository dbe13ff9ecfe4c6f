// Which RSP a run gets from --rsp and whether the plugin is installed, and
// where the plugin is looked for.

#include <gtest/gtest.h>

#include <string>

#include "n64shot/rsp_choice.h"

namespace vortel::emulator {
namespace {

// The plugin path is the core's folder plus mupen64plus/mupen64plus-rsp-z64.so. A core path that
// is empty, or a bare file name with no folder, gives an empty path.
TEST(RspChoice, ThePluginLiesInTheFolderOfPluginsBesideTheCore) {
    EXPECT_EQ(rspPluginBeside("/usr/lib/x86_64-linux-gnu/libmupen64plus.so.2"),
              "/usr/lib/x86_64-linux-gnu/mupen64plus/mupen64plus-rsp-z64.so");
    EXPECT_EQ(rspPluginBeside("/usr/local/lib/libmupen64plus.so.2"),
              "/usr/local/lib/mupen64plus/mupen64plus-rsp-z64.so");
    EXPECT_EQ(rspPluginBeside(""), "") << "a core found nowhere has no plugin beside it";
    EXPECT_EQ(rspPluginBeside("libmupen64plus.so.2"), "");
}

// Default takes the plugin when it is installed and otherwise falls back to an empty path with no
// error. Lle needs the plugin and is an error without it. None never takes the plugin, even when
// it is installed.
TEST(RspChoice, DefaultIsThePluginWhereInstalledAndLleWithoutItIsAnError) {
    const std::filesystem::path plugin = "/lib/mupen64plus/mupen64plus-rsp-z64.so";
    const struct {
        RspChoice asked;
        bool installed;
        std::filesystem::path plugin; // empty: the core's dummy
        bool error;
    } cases[] = {
        {RspChoice::Default, true, plugin, false},
        {RspChoice::Default, false, "", false},
        {RspChoice::Lle, true, plugin, false},
        {RspChoice::Lle, false, "", true},
        {RspChoice::None, true, "", false},
        {RspChoice::None, false, "", false},
    };
    for (const auto& c : cases) {
        // The trace labels each case with the choice's number and the install state, so a failure
        // shows which row broke.
        SCOPED_TRACE(std::to_string(static_cast<int>(c.asked)) +
                     (c.installed ? " installed" : " missing"));
        const RspSelection selection = selectRsp(c.asked, plugin, c.installed);
        EXPECT_EQ(selection.plugin, c.plugin);
        EXPECT_EQ(!selection.error.empty(), c.error) << selection.error;
    }
}

// With an empty plugin path, Lle is an error even when installed is true, and the message says the
// core's folder is unknown instead of naming a file.
TEST(RspChoice, TheErrorNamesThePackageAndWhereItWasLookedFor) {
    EXPECT_EQ(selectRsp(RspChoice::Lle, "/x/mupen64plus/mupen64plus-rsp-z64.so", false).error,
              "--rsp=lle needs the RSP plugin mupen64plus-rsp-z64, which is not installed (no "
              "/x/mupen64plus/mupen64plus-rsp-z64.so); install it, or run with --rsp=none");
    EXPECT_EQ(selectRsp(RspChoice::Lle, "", true).error,
              "--rsp=lle needs the RSP plugin mupen64plus-rsp-z64, which is not installed (the "
              "emulator core's folder is not known); install it, or run with --rsp=none");
}

} // namespace
} // namespace vortel::emulator
