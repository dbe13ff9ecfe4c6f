#pragma once
// Reads a ROM image from a file, as the core wants it: in native byte order.

#include <cstdint>
#include <string>
#include <vector>

namespace vortel::emulator {

// The boot area is the least an image holds; 64 MB is the largest cartridge.
constexpr std::uint64_t MIN_IMAGE_BYTES = 0x1000;
constexpr std::uint64_t MAX_IMAGE_BYTES = 0x4000000;

struct RomImage {
    std::vector<std::uint8_t> bytes;
    // The file was in the V64 byte-swapped layout; `bytes` are native all the same.
    bool wasSwapped = false;
    // Why the file is no image we can run; empty when it is one.
    std::string error;
};

RomImage loadRomImage(const std::string& path);

} // namespace vortel::emulator
