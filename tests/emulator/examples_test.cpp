// Boots the example images that vortel built with the shipped boot header,
// through n64shot's command line, and checks what the programs left in memory
// and on screen; damaged images must not start.

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "tests/emulator/emulator_support.h"

namespace vortel::emulator {
namespace {

// Gives EXAMPLE_IMAGES/NAME/NAME.bin, for example .../hello/hello.bin.
std::filesystem::path exampleImage(const std::string& name) {
    return std::filesystem::path(EXAMPLE_IMAGES) / name / (name + ".bin");
}

// Reads four bytes big-endian from `at`; bytes.at throws std::out_of_range past the end. For
// example, 00 00 01 40 gives 320.
std::uint32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes.at(at)} << 24 | bytes.at(at + 1) << 16 | bytes.at(at + 2) << 8 |
           bytes.at(at + 3);
}

// The boot code started the program and the program ran to its final loop.
void expectIdleInProgram(const ChildRun& run, const std::string& image) {
    EXPECT_EQ(run.status, 0) << run.err;
    // rfind(prefix, 0) == 0 is a starts-with test. It requires an idle loop at an address
    // beginning 0x80, in RDRAM, rather than at 0xA4000..., where a refused image idles.
    EXPECT_EQ(run.out.rfind(image + ": idle loop at 0x80", 0), 0u) << run.out;
}

// Packs 5-bit red, green and blue with the low bit set: red at bit 11, green at bit 6, blue at bit
// 1. rgb(31,31,31) is 0xF800|0x7C0|0x3E|1 = 0xFFFF.
constexpr std::uint16_t rgb(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint16_t>(r << 11 | g << 6 | b << 1 | 1);
}

struct PixelSample {
    unsigned x, y;
    std::uint16_t colour;
    const char* what;
};

TEST(HelloExample, DrawsItsPictureAndWritesItAsPng) {
    ScratchDirectory scratch;
    // Dumps 320*240*2 = 153600 bytes at 0x80200000: a 16-bit framebuffer the size of the PNG.
    const ChildRun run = shoot(scratch.work(), {exampleImage("hello").string(), "hello.png",
                                                "--dump", "0x80200000:153600:screen.bin"});
    ASSERT_NO_FATAL_FAILURE(expectIdleInProgram(run, exampleImage("hello").string()));
    EXPECT_NE(run.out.find("\nWrote the 320x240 screen to hello.png\n"), std::string::npos)
        << run.out;
    const std::vector<std::uint8_t> png = bytesOf(scratch.work() / "hello.png");
    ASSERT_GT(png.size(), 24u);
    // The eight-byte PNG signature; bytes 16 and 20 hold the IHDR chunk's width and height.
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(wordAt(png, 16), 320u) << "width";
    EXPECT_EQ(wordAt(png, 20), 240u) << "height";

    const std::vector<std::uint8_t> screen = bytesOf(scratch.work() / "screen.bin");
    ASSERT_EQ(screen.size(), 320u * 240 * 2);
    const std::uint16_t box = rgb(4, 6, 14);
    const std::uint16_t white = rgb(31, 31, 31);
    // The sky's red and green rise with y: sky(175) is rgb(10, 21, 31).
    auto sky = [](unsigned y) { return rgb(y >> 4, y >> 3, 31); };
    const PixelSample samples[] = {
        {0, 0, sky(0), "top of the sky"},
        {319, 175, sky(175), "sky above the horizon"},
        {8, 176, rgb(4, 15, 4), "dark square of the field"},
        {24, 176, rgb(6, 20, 6), "light square beside it"},
        {8, 192, rgb(6, 20, 6), "light square below the dark one"},
        {319, 239, rgb(4, 15, 4), "last pixel"},
        {256, 44, rgb(31, 27, 6), "centre of the sun"},
        {280, 44, rgb(31, 27, 6), "right edge of the sun"},
        {281, 44, sky(44), "sky right of the sun"},
        {279, 66, sky(66), "sky in the corner of the sun's square"},
        {16, 84, box, "top left of the text box"},
        {303, 163, box, "bottom right of the text box"},
        {304, 120, sky(120), "sky right of the box"},
        {72, 100, box, "blank first column of the H"},
        {74, 100, white, "left stroke of the H"},
        {78, 106, white, "bar of the H"},
        {76, 102, rgb(2, 2, 6), "shadow of the left stroke"},
        {26, 132, white, "top left of the B of the second line"},
    };
    for (const PixelSample& sample : samples) {
        // Each pixel is two bytes, big-endian, row by row, so (8,176) sits at (176*320+8)*2 =
        // 112656.
        const std::size_t at = (sample.y * 320 + sample.x) * 2;
        const unsigned pixel = screen[at] << 8 | screen[at + 1];
        EXPECT_EQ(pixel, sample.colour) << sample.what << " at " << sample.x << "," << sample.y
                                        << std::hex << ": 0x" << pixel;
    }
}

TEST(TourExample, LeavesWhatItComputedInMemory) {
    ScratchDirectory scratch;
    // The results are 27 words at 0xA0300000. Slot 26, at offset 0x68, is checked both by --expect
    // and from the dump.
    const ChildRun run = shoot(scratch.work(), {exampleImage("tour").string(), "--dump",
                                                "0xA0300000:108:outbox.bin", "--expect",
                                                "0xA0300068=444f4e45"});
    ASSERT_NO_FATAL_FAILURE(expectIdleInProgram(run, exampleImage("tour").string()));
    const std::vector<std::uint8_t> outbox = bytesOf(scratch.work() / "outbox.bin");
    ASSERT_EQ(outbox.size(), 108u);
    auto result = [&](std::size_t slot) { return wordAt(outbox, 4 * slot); };
    EXPECT_EQ(result(26), 0x444F4E45u) << "DONE";

    const std::vector<std::uint8_t> stars =
        bytesOf(std::filesystem::path(EXAMPLE_SOURCES) / "stars.dat");
    // Sums the bytes of stars.dat in unsigned arithmetic.
    EXPECT_EQ(result(0), std::accumulate(stars.begin(), stars.end(), 0u))
        << "sum of the incbin bytes";
    EXPECT_EQ(result(1), stars.size()) << "length of the incbin data";

    std::uint32_t factorial = 1;
    // 10! = 3628800, which fits in 32 bits.
    for (std::uint32_t n = 2; n <= 10; ++n)
        factorial *= n;
    EXPECT_EQ(result(2), factorial) << "the routine assembled with obj, run where it was copied";

    const std::uint32_t argument = 7;
    EXPECT_EQ(result(3), argument + 1) << "first routine of the table";
    EXPECT_EQ(result(4), argument * 2) << "second routine of the table";
    EXPECT_EQ(result(5), ~argument) << "third routine of the table";

    // 20 is (2+3)*4: the expression is evaluated left to right, without precedence.
    EXPECT_EQ(result(6), 20u) << "2+3*4, left to right";
    EXPECT_EQ(result(7), 0x5Fu) << "%1010<4!$FF";
    EXPECT_EQ(result(8), 512u) << "#777+0x1";
    EXPECT_EQ(result(9), 1000u) << "10^6@2";

    std::uint32_t a = 0, b = 1;
    // Slots 10 to 25 hold Fibonacci numbers 0 to 15. b = a + b followed by a = b - a advances the
    // pair without a temporary: (0,1) to (1,1) to (1,2).
    for (std::uint32_t slot = 10; slot < 26; ++slot) {
        EXPECT_EQ(result(slot), a) << "Fibonacci number " << slot - 10;
        b = a + b;
        a = b - a;
    }
}

struct Damage {
    const char* what;
    std::size_t offset;
    std::uint8_t flip;
    bool boots;
};

// Each case flips bits of one byte in a copy of the hello image. A byte of each check word (0x10,
// 0x17) and the megabyte from 0x1000 to 0x100FFF are covered, while a change at 0x101000 still
// boots. A refused image stays in the boot code at 0xA4000... and exits with status 2.
TEST(BootCode, StartsOnlyImagesWhoseCheckWordsMatch) {
    const Damage cases[] = {
        {"first check word", 0x10, 0x01, false},
        {"second check word", 0x17, 0x80, false},
        {"first program byte", 0x1000, 0x40, false},
        {"last checksummed byte", 0x100FFF, 0x01, false},
        {"first byte past the checksummed megabyte", 0x101000, 0x01, true},
    };
    const std::vector<std::uint8_t> intact = bytesOf(exampleImage("hello"));
    ScratchDirectory scratch;
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        // Stops the test if the image is too short to reach the offset.
        ASSERT_GT(intact.size(), damage.offset);
        std::vector<std::uint8_t> image = intact;
        image[damage.offset] ^= damage.flip;
        std::ofstream(scratch.work() / "damaged.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        const ChildRun run = shoot(scratch.work(), {"damaged.bin"});
        if (damage.boots) {
            expectIdleInProgram(run, "damaged.bin");
            continue;
        }
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out.rfind("damaged.bin: idle loop at 0xA4000", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "n64shot: damaged.bin: the boot code did not start the program; are "
                           "the image's check words right? (tarnwick recomputes them)\n");
    }
}

} // namespace
} // namespace vortel::emulator
