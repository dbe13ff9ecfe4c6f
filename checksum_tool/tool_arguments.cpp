/*
 * Turns tarnwick's arguments into a ToolArguments. Each dash argument must be one of the three
 * options, and exactly one other argument names the image.
 */
#include "checksum_tool/tool_arguments.h"

namespace vortel {

namespace {

// Applies one option; false for anything but exactly "-o", "-r" or "-s".
bool applyOption(const std::string& option, ToolArguments& result) {
    // A lone "-" or a combined word such as "-rs" fails here, so options cannot be joined.
    if (option.size() != 2) return false;
    switch (option[1]) {
        case 'o':
            result.imageOrder = ByteOrder::native;
            return true;
        case 's':
            result.imageOrder = ByteOrder::swapped;
            return true;
        case 'r':
            result.readOnly = true;
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<ToolArguments> parseToolArguments(std::span<const std::string> arguments) {
    ToolArguments result;
    bool haveImage = false;
    for (const std::string& argument : arguments) {
        // An empty argument has no dash, so it is taken as the image path.
        if (!argument.empty() && argument[0] == '-') {
            if (!applyOption(argument, result)) return std::nullopt;
        } else {
            if (haveImage) return std::nullopt;
            result.imagePath = argument;
            haveImage = true;
        }
    }
    if (!haveImage) return std::nullopt;
    return result;
}

}  // namespace vortel
