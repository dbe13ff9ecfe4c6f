#include "rom/rom_image.h"

namespace vortel {

bool copyBootHeader(const std::string&, OutputFile&, std::ostream& console) {
    console << "Error opening N64 header.\n";
    return false;
}

std::optional<std::uint32_t> finishRomImage(OutputFile&, const std::string&, std::uint32_t,
                                            std::ostream&) {
    return std::nullopt;
}

}  // namespace vortel
