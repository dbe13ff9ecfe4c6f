#include "rom/rom_image.h"

#include <sys/types.h>

#include <array>
#include <cstdio>

#include "platform/text_file.h"
#include "rom/boot_checksum.h"

namespace vortel {

namespace {

// A directory or device named "header" counts as one that cannot be opened.
std::FILE* openBootHeader(const std::string& programDirectory, std::string* openedPath) {
    for (const std::string& path :
         {std::string(BOOT_HEADER_NAME), programDirectory + BOOT_HEADER_NAME}) {
        if (!isReadableRegularFile(path)) continue;
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            if (openedPath != nullptr) *openedPath = path;
            return file;
        }
    }
    return nullptr;
}

bool reportWriteFailure(std::ostream& console) {
    console << "Error writing output file.\n";
    return false;
}

// Writes the last byte of the image so the file takes its full size; the gap
// before it reads back as zero bytes.
bool extendImage(OutputFile& output, std::uint32_t newSize) {
    std::FILE* file = output.flushedHandle();
    if (file == nullptr || output.failed()) return false;
    const bool written = ::fseeko(file, static_cast<off_t>(newSize) - 1, SEEK_SET) == 0 &&
                         std::fputc(0, file) != EOF && std::fflush(file) == 0;
    output.syncPosition();
    if (!written) output.markFailed();
    return written;
}

}  // namespace

bool copyBootHeader(const std::string& programDirectory, OutputFile& output,
                    std::ostream& console, std::string* openedPath) {
    std::FILE* header = openBootHeader(programDirectory, openedPath);
    if (header == nullptr) {
        console << "Error opening N64 header.\n";
        return false;
    }
    // A header shorter than 4096 bytes is valid: the rest stays zero. Only a
    // header that cannot be read counts as one that cannot be opened.
    std::array<std::uint8_t, BOOT_HEADER_SIZE> bytes{};
    const std::size_t count = std::fread(bytes.data(), 1, bytes.size(), header);
    const bool readFailed = count < bytes.size() && std::ferror(header) != 0;
    std::fclose(header);
    if (readFailed) {
        console << "Error opening N64 header.\n";
        return false;
    }
    // A failed write is remembered by the output and reported when it closes.
    output.write(bytes.data(), bytes.size());
    return true;
}

std::optional<std::uint32_t> finishRomImage(OutputFile& output, const std::string& outputName,
                                            std::uint32_t size, std::ostream& console) {
    // An image this close to 4 GB cannot be extended within 32 bits.
    if (size >= 0u - ROM_SIZE_STEP) {
        reportWriteFailure(console);
        return std::nullopt;
    }
    const std::uint32_t newSize = extendedRomSize(size);
    console << "Extending " << outputName << " from " << size << " bytes to " << newSize
            << " bytes . . .\n";
    if (!extendImage(output, newSize)) {
        reportWriteFailure(console);
        return std::nullopt;
    }
    console << "Calculating checksum . . .\n";
    const UpdateResult result = updateBootChecksum(output.flushedHandle(), console);
    output.syncPosition();
    if (result == UpdateResult::OutOfMemory) return std::nullopt;
    if (result == UpdateResult::WriteFailed) {
        output.markFailed();
        reportWriteFailure(console);
        return std::nullopt;
    }
    return newSize;
}

}  // namespace vortel
