// The screen as the video interface shows it, and its PNG form.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "n64shot/picture.h"

namespace vortel::emulator {
namespace {

// Builds a RunResult with RDRAM zeroed (RDRAM_BYTES / 4 words) and the video registers set. The
// origin is always 0x1000, so each test places its pixels at word 0x1000 / 4.
RunResult viewOf(std::uint32_t control, std::uint32_t width, std::uint32_t vStart,
                 std::uint32_t yScale) {
    RunResult run;
    run.rdram.assign(RDRAM_BYTES / 4, 0);
    run.vi[VI_CONTROL] = control;
    run.vi[VI_ORIGIN] = 0x1000;
    run.vi[VI_WIDTH] = width;
    run.vi[VI_V_START] = vStart;
    run.vi[VI_Y_SCALE] = yScale;
    return run;
}

TEST(FramebufferPicture, ReadsSixteenAndThirtyTwoBitPixels) {
    // Control 2 selects 16-bit pixels and 3 selects 32-bit ones, going by the two cases. The first
    // pixel is the high half of the RDRAM word.
    RunResult sixteen = viewOf(2, 2, 0x00230027, 0x400); // 2 half-lines: one line of two pixels
    // In 5-5-5-1 form, 0xF801 has a red field of 31 and 0x07C1 a green field of 31, and each
    // widens to 255.
    sixteen.rdram[0x1000 / 4] = 0xF801'07C1;             // red, then green
    const auto narrow = framebufferPicture(sixteen);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->width, 2u);
    EXPECT_EQ(narrow->height, 2u);
    // Two rows of two pixels at 3 bytes each; the second row comes from still-zero RDRAM, so it is
    // black.
    EXPECT_EQ(narrow->rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}));

    RunResult thirtyTwo = viewOf(3, 1, 0x00230025, 0x400);
    // The top three bytes become R, G and B, and the low 0xFF byte is dropped.
    thirtyTwo.rdram[0x1000 / 4] = 0x123456FF;
    const auto wide = framebufferPicture(thirtyTwo);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->rgb, (std::vector<std::uint8_t>{0x12, 0x34, 0x56}));
}

TEST(FramebufferPicture, NothingWithoutAVideoMode) {
    EXPECT_FALSE(framebufferPicture(viewOf(0, 320, 0x00230203, 0x400))) << "video off";
    EXPECT_FALSE(framebufferPicture(viewOf(2, 0, 0x00230203, 0x400))) << "no width";
    EXPECT_FALSE(framebufferPicture(viewOf(2, 320, 0x02030023, 0x400))) << "no lines";
    EXPECT_FALSE(framebufferPicture(viewOf(2, 4000, 0x00230203, 0x1000)))
        << "past the end of RDRAM";
}

// PNG stores lengths and CRCs big-endian; callers pass only offsets the chunk loop has already
// checked to lie within the file.
std::uint32_t bigEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
           bytes[at + 3];
}

// Each chunk is a 4-byte length, a 4-byte type, its data and a CRC-32 of type and data. The loop
// walks them until fewer than 12 bytes remain.
TEST(Png, ChunksCarryTheirChecksumsAndThePixelsInflateBack) {
    const Picture picture{2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    const std::vector<std::uint8_t> png = encodePng(picture);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

    std::vector<std::string> types;
    std::vector<std::uint8_t> pixels;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = bigEndianAt(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        types.push_back(type);
        // The CRC covers length + 4 bytes starting at the type field.
        const uLong crc = crc32(0, png.data() + at + 4, length + 4);
        EXPECT_EQ(bigEndianAt(png, at + 8 + length), crc) << type;
        if (type == "IHDR") {
            // IHDR data starts at at + 8: width, height, then bit depth 8 and colour type 2, RGB
            // truecolour.
            EXPECT_EQ(bigEndianAt(png, at + 8), 2u);
            EXPECT_EQ(bigEndianAt(png, at + 12), 2u);
            EXPECT_EQ(png[at + 16], 8) << "bit depth";
            EXPECT_EQ(png[at + 17], 2) << "RGB";
        }
        if (type == "IDAT") {
            // 64 bytes leave room for the 14 expected; uncompress sets size to the bytes it
            // produced.
            pixels.resize(64);
            uLongf size = pixels.size();
            ASSERT_EQ(uncompress(pixels.data(), &size, png.data() + at + 8, length), Z_OK);
            pixels.resize(size);
        }
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Each row is filter byte 0 followed by 2 pixels of 3 bytes, so 2 × (1 + 6) = 14 bytes.
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}));
}

} // namespace
} // namespace vortel::emulator
