#pragma once
// The command line of tarnwick: [-r] [-o|-s] <File>, in any order.

#include <optional>
#include <span>
#include <string>

#include "rom/boot_checksum.h"

namespace vortel {

struct ToolArguments {
    std::string imagePath;
    bool readOnly = false;
    // Absent: detect the order from the image's first bytes.
    std::optional<ByteOrder> imageOrder;
};

// `arguments` excludes the program path. Nothing when the usage text is due.
std::optional<ToolArguments> parseToolArguments(std::span<const std::string> arguments);

}  // namespace vortel
