/*
 * Reads a file into memory as an N64 ROM image and refuses what the core could not use.
 * loadRomImage checks the file's kind and size before reading it, then lets checkImage test the
 * mark and the lengths. A byte-swapped image is put into the core's order by swapping each pair of
 * bytes. A refusal comes back as a RomImage with an error text.
 */
#include "n64shot/rom_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "rom/image_order.h"

namespace vortel::emulator {

namespace {

// Lets unique_ptr close the file on every return path.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

RomImage refused(std::string error) {
    RomImage image;
    image.error = std::move(error);
    return image;
}

// Reads the first four bytes, so bytes must hold at least four.
std::string startOf(const std::vector<std::uint8_t>& bytes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x %02x %02x %02x", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

// What is wrong with the image's mark, size or length; empty when nothing is.
std::string checkImage(const std::string& path, const std::vector<std::uint8_t>& bytes,
                       ByteOrder& order) {
    if (bytes.size() < IDENTIFY_BYTES)
        return path + " is too short for an N64 ROM image (" + std::to_string(bytes.size()) +
               " bytes)";
    std::array<std::uint8_t, IDENTIFY_BYTES> first{};
    std::copy_n(bytes.begin(), IDENTIFY_BYTES, first.begin());
    bool certain = false;
    const auto detected = detectImageOrder(first, certain);
    // The core itself accepts only an image that carries the mark.
    if (!detected || !certain)
        return path + " is not an N64 ROM image: it starts with " + startOf(bytes) +
               ", not with 80 37 12 40 (or 37 80 40 12, byte-swapped)";
    // order is set only once the mark is certain. The size checks come after it, so a file without
    // the mark is reported as such first.
    order = *detected;
    if (bytes.size() < MIN_IMAGE_BYTES)
        return path + " is too short for an N64 ROM image: " + std::to_string(bytes.size()) +
               " bytes, where its boot area alone takes 4096";
    if (bytes.size() % 4 != 0)
        return path + ": its length, " + std::to_string(bytes.size()) +
               " bytes, is not a multiple of four";
    return {};
}

} // namespace

RomImage loadRomImage(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return refused("cannot open " + path + ": " + std::strerror(errno));
    // Only a regular file: a pipe or device could block or never end.
    if (!S_ISREG(info.st_mode))
        return refused(path + " is not a file");
    // Checked before any allocation, so an oversized file is refused without reading it.
    if (static_cast<std::uint64_t>(info.st_size) > MAX_IMAGE_BYTES)
        return refused(path + " is too large for an N64 ROM image: " +
                       std::to_string(info.st_size) + " bytes, where a cartridge holds 64 MB");
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return refused("cannot open " + path + ": " + std::strerror(errno));
    RomImage image;
    // One byte more than the size shows a file that grew since.
    image.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    // The count fread returns becomes the length. A file that shrank yields fewer bytes, and one
    // that grew past MAX_IMAGE_BYTES is caught just below.
    image.bytes.resize(std::fread(image.bytes.data(), 1, image.bytes.size(), file.get()));
    if (std::ferror(file.get()))
        return refused("cannot read " + path + ": " + std::strerror(errno));
    if (image.bytes.size() > MAX_IMAGE_BYTES)
        return refused(path + " is too large for an N64 ROM image");
    ByteOrder order = ByteOrder::native;
    image.error = checkImage(path, image.bytes, order);
    // The image returned here keeps its bytes beside the error, unlike one made by refused.
    if (!image.error.empty())
        return image;
    if (order == ByteOrder::swapped) {
        // Swaps bytes 0 and 1, then 2 and 3, and so on, turning 37 80 40 12 into 80 37 12 40. The
        // length is already a multiple of four, so no byte is left over.
        for (std::size_t at = 0; at + 1 < image.bytes.size(); at += 2)
            std::swap(image.bytes[at], image.bytes[at + 1]);
        image.wasSwapped = true;
    }
    return image;
}

} // namespace vortel::emulator
