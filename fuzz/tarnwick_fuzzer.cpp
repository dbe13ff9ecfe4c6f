// tarnwick on arbitrary images and option combinations. Checks the exit
// status, that a failed or read-only run leaves the image byte for byte as it
// was, and that a successful write changes nothing but the eight check bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "checksum_tool/checksum_tool.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* IMAGE_NAME = "image.z64";
constexpr std::size_t CHECK_BYTES_START = 0x10;
constexpr std::size_t CHECK_BYTES_END = 0x18;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vortel::fuzz::enterScratchDirectory("vortel-fuzz-tarnwick");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t options = data[0];
    // Zero bytes behind the input reach the sizes around 4096 and the end of
    // the checksummed range without huge inputs.
    std::string image(reinterpret_cast<const char*>(data) + 3, size - 3);
    image.append((std::size_t{data[1]} << 8 | data[2]) * 17, '\0');
    vortel::fuzz::writeFile(IMAGE_NAME, image);

    std::vector<std::string> arguments{"tarnwick"};
    if (options & 1) arguments.push_back("-r");
    if (options & 2) arguments.push_back("-o");
    if (options & 4) arguments.push_back("-s");
    if (options & 8) arguments.push_back(IMAGE_NAME);
    if (options & 16) arguments.push_back("-x");
    if (!(options & 8)) arguments.push_back(IMAGE_NAME);
    const bool readOnly = (options & 1) != 0;

    std::ostringstream out;
    std::ostringstream err;
    const int status = vortel::runChecksumTool(arguments, out, err);
    if (status != vortel::TOOL_EXIT_OK && status != vortel::TOOL_EXIT_ERROR &&
        status != vortel::TOOL_EXIT_USAGE)
        std::abort();

    const std::string after = vortel::fuzz::readFile(IMAGE_NAME);
    if (after.size() != image.size()) std::abort();
    for (std::size_t i = 0; i < image.size(); ++i) {
        const bool checkByte = i >= CHECK_BYTES_START && i < CHECK_BYTES_END;
        if (after[i] != image[i] && (status != vortel::TOOL_EXIT_OK || readOnly || !checkByte))
            std::abort();
    }
    // A run that wrote must say so, and a failed one must say why.
    if (status == vortel::TOOL_EXIT_OK &&
        out.str().find(readOnly ? "read-only mode" : "successfully written") == std::string::npos)
        std::abort();
    if (status != vortel::TOOL_EXIT_OK && err.str().empty()) std::abort();
    return 0;
}
