#pragma once
// Turning the assembled binary into a complete N64 ROM image.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/output_file.h"

namespace vortel {

constexpr std::uint32_t BOOT_HEADER_SIZE = 4096;

// Copies the boot header file "header" (current directory first, then
// programDirectory) to the start of the output. Prints
// "Error opening N64 header.\n" and returns false when it cannot be opened.
bool copyBootHeader(const std::string& programDirectory, OutputFile& output,
                    std::ostream& console);

// Extends the image to the next multiple of 2 MB and stamps the boot checksum;
// returns the new size, or nothing after printing the failure.
std::optional<std::uint32_t> finishRomImage(OutputFile& output, const std::string& outputName,
                                            std::uint32_t size, std::ostream& console);

}  // namespace vortel
