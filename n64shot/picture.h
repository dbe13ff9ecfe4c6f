#pragma once
// The picture the video interface shows, taken from a finished run, and its PNG form.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "n64shot/console_run.h"

namespace vortel::emulator {

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> rgb; // 3 bytes a pixel, rows top to bottom
};

// VI register numbers (byte offset / 4).
enum ViRegister : std::size_t {
    VI_CONTROL = 0,
    VI_ORIGIN = 1,
    VI_WIDTH = 2,
    VI_V_START = 10,
    VI_Y_SCALE = 13,
};

// Nothing when the video interface shows no 16- or 32-bit framebuffer.
std::optional<Picture> framebufferPicture(const RunResult& run);

// An 8-bit RGB PNG, compressed with zlib.
std::vector<std::uint8_t> encodePng(const Picture& picture);
bool writePng(const std::string& path, const Picture& picture);

} // namespace vortel::emulator
