// n64shot: boots a ROM image in the emulator, says where the program stopped,
// and writes the screen it left as a PNG.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console_run.h"
#include "picture.h"

namespace {

// Status 0 only for a run ending in an idle loop. Status 1 covers an unreadable image, a core
// failure, a refused boot, a missing or unwritable picture, or any other stop. Status 2 means a
// bad command line.
constexpr int EXIT_RAN = 0;
constexpr int EXIT_DID_NOT_RUN = 1;
constexpr int EXIT_USAGE = 2;

int usage() {
    std::fprintf(stderr,
                 "Usage: n64shot <rom image> [<png file>] [--instructions N] [--seconds N]\n"
                 "Boots the image, runs it until the program loops on one instruction, and\n"
                 "writes the framebuffer the video interface shows.\n");
    return EXIT_USAGE;
}

} // namespace

int main(int argc, char** argv) {
    using namespace vortel::emulator;
    std::vector<std::string> files;
    RunLimits limits;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A limit needs a following value. A trailing --instructions starts with '-', falls to the
        // last branch and prints the usage.
        if ((argument == "--instructions" || argument == "--seconds") && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long long value = std::strtoull(argv[++i], &end, 10);
            // Rejects trailing characters and zero. An empty value parses to 0 with end at its
            // terminator, so it is rejected too.
            if (*end != '\0' || value == 0)
                return usage();
            if (argument == "--instructions")
                limits.maxInstructions = value;
            else
                limits.maxWallTime = std::chrono::seconds(value);
        } else if (!argument.empty() && argument[0] != '-') {
            // Any argument not starting with '-' is a file: the first is the image, the second the
            // PNG.
            files.push_back(argument);
        } else {
            return usage();
        }
    }
    if (files.empty() || files.size() > 2)
        return usage();

    std::ifstream input(files[0], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "n64shot: cannot read %s\n", files[0].c_str());
        return EXIT_DID_NOT_RUN;
    }
    // Reads the whole file as bytes.
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(input),
                                          std::istreambuf_iterator<char>()};
    const RunResult run = runImage(image, limits);
    if (run.reason == StopReason::CoreFailure) {
        std::fprintf(stderr, "n64shot: %s\n", run.failure.c_str());
        return EXIT_DID_NOT_RUN;
    }
    std::printf("%s: %s at 0x%08X after %llu instructions (%lld ms)\n", files[0].c_str(),
                stopReasonName(run.reason), run.finalPc,
                static_cast<unsigned long long>(run.instructions),
                static_cast<long long>(run.wallTime.count()));
    // Checked after the stop line is printed, so a refused boot still reports where it idled.
    if (!run.leftBootArea) {
        std::printf("The boot code did not start the program (wrong check words?).\n");
        return EXIT_DID_NOT_RUN;
    }
    // The picture is taken only when a second file is named, and only once the boot check has
    // passed.
    if (files.size() == 2) {
        const auto picture = framebufferPicture(run);
        if (!picture) {
            std::fprintf(stderr, "n64shot: the program set up no framebuffer\n");
            return EXIT_DID_NOT_RUN;
        }
        if (!writePng(files[1], *picture)) {
            std::fprintf(stderr, "n64shot: cannot write %s\n", files[1].c_str());
            return EXIT_DID_NOT_RUN;
        }
        std::printf("Wrote the %ux%u screen to %s\n", picture->width, picture->height,
                    files[1].c_str());
    }
    // Reaching the instruction or time limit still gives status 1.
    return run.reason == StopReason::IdleLoop ? EXIT_RAN : EXIT_DID_NOT_RUN;
}
