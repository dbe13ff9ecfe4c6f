// Reading a ROM image: native or byte-swapped, and every way a file can be no image.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "n64shot/rom_file.h"

namespace vortel::emulator {
namespace {

// Each test gets a fresh folder made by mkdtemp and removed with its contents in TearDown, so file
// names can repeat from test to test.
class RomFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "n64shot-rom-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, which needs the string's writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The ofstream is a temporary, so it flushes and closes at the end of the statement, before
    // the path is handed to the loader.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path folder_;
};

// A boot area with the header's mark and entry point, and a counting pattern.
std::vector<std::uint8_t> nativeImage(std::size_t size) {
    // i * 7 wraps in each byte, so the pattern repeats every 256 bytes.
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    const std::uint8_t header[] = {0x80, 0x37, 0x12, 0x40, 0, 0, 0, 0, 0x80, 0, 0x04, 0};
    // copy_n stops at size, so an image shorter than 12 bytes gets a cut-off header;
    // nativeImage(11) lacks the entry point's last byte.
    std::copy_n(std::begin(header), std::min(size, std::size(header)), bytes.begin());
    return bytes;
}

TEST_F(RomFile, NativeImagesAsTheyAreByteSwappedOnesPutRight) {
    const std::vector<std::uint8_t> native = nativeImage(8192);
    const RomImage plain = loadRomImage(write("native.z64", native));
    EXPECT_EQ(plain.error, "");
    EXPECT_FALSE(plain.wasSwapped);
    EXPECT_EQ(plain.bytes, native);

    // Swapping each byte pair turns 80 37 12 40 into 37 80 40 12. The loader must recognise that,
    // swap the bytes back to the native ones and set wasSwapped.
    std::vector<std::uint8_t> swapped = native;
    for (std::size_t i = 0; i < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    const RomImage put = loadRomImage(write("swapped.v64", swapped));
    EXPECT_EQ(put.error, "");
    EXPECT_TRUE(put.wasSwapped);
    EXPECT_EQ(put.bytes, native);
}

TEST_F(RomFile, EveryFileThatIsNoImageIsRefusedWithItsReason) {
    // Only the first two bytes change, giving 12 34 12 40, which matches the mark in neither byte
    // order while the entry point stays intact.
    std::vector<std::uint8_t> unmarked = nativeImage(8192);
    unmarked[0] = 0x12;
    unmarked[1] = 0x34; // the entry point alone would convince tarnwick, not the core
    // 4098 bytes is longer than the 4096-byte boot area, but 4098 % 4 = 2.
    std::vector<std::uint8_t> oddLength = nativeImage(4098);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {(folder_ / "missing.bin").string(), "cannot open " + (folder_ / "missing.bin").string() +
                                                 ": No such file or directory"},
        {folder_.string(), folder_.string() + " is not a file"},
        {write("empty.bin", {}), " is too short for an N64 ROM image (0 bytes)"},
        {write("eleven.bin", std::vector<std::uint8_t>(nativeImage(11))),
         " is too short for an N64 ROM image (11 bytes)"},
        {write("text.txt", std::vector<std::uint8_t>(64, 'Z')),
         " is not an N64 ROM image: it starts with 5a 5a 5a 5a, not with 80 37 12 40 (or 37 80 40 "
         "12, byte-swapped)"},
        {write("unmarked.bin", unmarked), " is not an N64 ROM image: it starts with 12 34 12 40"},
        {write("header-only.bin", nativeImage(4092)),
         " is too short for an N64 ROM image: 4092 bytes, where its boot area alone takes 4096"},
        {write("odd.bin", oddLength), ": its length, 4098 bytes, is not a multiple of four"},
    };
    for (const auto& c : cases) {
        const RomImage image = loadRomImage(c.path);
        EXPECT_TRUE(image.error.find(c.error) != std::string::npos) << c.path << ": " << image.error;
        EXPECT_NE(image.error.find(c.path), std::string::npos)
            << "the message names the file: " << image.error;
    }
}

// A FIFO must be refused by its file type, since opening it for reading blocks until a writer
// appears. 67108868 is MAX_IMAGE_BYTES + 4, so the limit is 67108864, 64 MB, and a file of exactly
// that size must load.
TEST_F(RomFile, NeitherAPipeNorMoreThanTheLargestCartridgeIsRead) {
    const std::string pipe = (folder_ / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(loadRomImage(pipe).error, pipe + " is not a file") << "opening it would block";

    // Sparse: no 64 MB are written.
    const std::string large = write("large.bin", nativeImage(4096));
    ASSERT_EQ(::truncate(large.c_str(), MAX_IMAGE_BYTES + 4), 0);
    EXPECT_EQ(loadRomImage(large).error,
              large + " is too large for an N64 ROM image: 67108868 bytes, where a cartridge "
                      "holds 64 MB");
    ASSERT_EQ(::truncate(large.c_str(), MAX_IMAGE_BYTES), 0);
    // Past the first 4096 bytes the file reads as zeros, yet it still has the mark and a length
    // that is a multiple of four.
    EXPECT_EQ(loadRomImage(large).error, "") << "exactly 64 MB is a cartridge";
}

} // namespace
} // namespace vortel::emulator
