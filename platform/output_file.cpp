#include "platform/output_file.h"

#include <algorithm>
#include <vector>

#include "platform/text_file.h"

namespace vortel {

namespace {
constexpr std::size_t OUTPUT_BUFFER_SIZE = 1 << 16;
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::createEmpty(const std::string& path) {
    if (path.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    return std::fclose(file) == 0;
}

bool OutputFile::openExisting(const std::string& path) {
    close();
    failed_ = false;
    position_ = 0;
    if (!isReadableRegularFile(path)) return false;
    file_ = std::fopen(path.c_str(), "r+b");
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, OUTPUT_BUFFER_SIZE);
    return file_ != nullptr;
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (file_ == nullptr) {
        failed_ = true;
        return false;
    }
    if (size == 0) return true;
    std::size_t written = std::fwrite(data, 1, size, file_);
    position_ += written;
    if (written != size) failed_ = true;
    return written == size;
}

bool OutputFile::writeWordBigEndian(std::uint32_t word) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
        static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    return write(bytes, sizeof bytes);
}

bool OutputFile::writeRepeated(const std::uint8_t* pattern, std::size_t patternSize,
                               std::uint64_t count) {
    if (patternSize == 0 || count == 0) return true;
    // Fill a chunk with whole copies of the pattern and write it as often as needed.
    const std::uint64_t copiesPerChunk =
        std::max<std::uint64_t>(1, OUTPUT_BUFFER_SIZE / patternSize);
    std::vector<std::uint8_t> chunk;
    chunk.reserve(static_cast<std::size_t>(std::min(count, copiesPerChunk) * patternSize));
    for (std::uint64_t i = 0; i < std::min(count, copiesPerChunk); ++i)
        chunk.insert(chunk.end(), pattern, pattern + patternSize);
    while (count > 0) {
        std::uint64_t copies = std::min(count, copiesPerChunk);
        if (!write(chunk.data(), static_cast<std::size_t>(copies * patternSize))) return false;
        count -= copies;
    }
    return true;
}

std::FILE* OutputFile::flushedHandle() {
    if (file_ != nullptr && std::fflush(file_) != 0) failed_ = true;
    return file_;
}

void OutputFile::syncPosition() {
    if (file_ == nullptr) return;
    long at = std::ftell(file_);
    if (at >= 0) position_ = static_cast<std::uint64_t>(at);
}

bool OutputFile::close() {
    if (file_ == nullptr) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace vortel
