#pragma once
// Turning the assembled binary into a complete N64 ROM image.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/output_file.h"

namespace vortel {

constexpr const char* BOOT_HEADER_NAME = "header";
constexpr std::uint32_t BOOT_HEADER_SIZE = 4096;
constexpr std::uint32_t ROM_SIZE_STEP = 0x200000;

// Copies the first 4096 bytes of the boot header file "header" (current
// directory first, then programDirectory) to the start of the output; a
// shorter file is padded with zero bytes. Prints "Error opening N64 header.\n"
// and returns false when neither is a readable regular file. `openedPath`,
// when given, receives the path the header was opened by.
bool copyBootHeader(const std::string& programDirectory, OutputFile& output,
                    std::ostream& console, std::string* openedPath = nullptr);

// The size a finished image of `size` bytes grows to: always the next multiple
// of 2 MB above it, so a size that already is one grows by a further 2 MB.
constexpr std::uint32_t extendedRomSize(std::uint32_t size) {
    return (size / ROM_SIZE_STEP + 1) * ROM_SIZE_STEP;
}

// Extends the image to the next multiple of 2 MB and stamps the boot checksum;
// returns the new size, or nothing after printing the failure
// ("Out of memory.\n" or "Error writing output file.\n").
std::optional<std::uint32_t> finishRomImage(OutputFile& output, const std::string& outputName,
                                            std::uint32_t size, std::ostream& console);

}  // namespace vortel
