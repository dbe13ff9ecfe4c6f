#pragma once
// Runs the build's programs for the emulator tests: vortel to assemble a small
// ROM image in a scratch folder, n64shot to boot it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/reliability_child_process.h"

namespace vortel::emulator {

using testing::ChildRun;
using testing::programPath;
using testing::runChild;
using testing::ScratchDirectory;
using testing::slurp;

// n64shot run in `folder` with `arguments`.
inline ChildRun shoot(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"n64shot"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runChild(argv, folder, programPath("n64shot"));
}

// Assembles `source` as NAME.asm with "vortel NAME -r" in `folder`; the boot
// header is the one beside the build's vortel. Returns the image's name.
inline std::string assembleRom(const std::filesystem::path& folder, const std::string& name,
                               const std::string& source) {
    std::ofstream(folder / (name + ".asm")) << source;
    const ChildRun run = runChild({"vortel", name, "-r"}, folder, programPath("vortel"));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return name + ".bin";
}

inline std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) {
    const std::string text = slurp(path);
    return {text.begin(), text.end()};
}

} // namespace vortel::emulator
