// Boots the example images that vortel built with the shipped boot header and
// checks what the programs left in memory; damaged images must not start.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "console_run.h"
#include "picture.h"

namespace vortel::emulator {
namespace {

constexpr std::uint32_t ENTRY_POINT = 0x80000400;
constexpr std::uint32_t LOADED_END = ENTRY_POINT + 0x100000;
const RunLimits LIMITS{30'000'000, std::chrono::milliseconds(60'000)};

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> exampleImage(const std::string& name) {
    return readFile(std::string(EXAMPLE_IMAGES) + "/" + name + "/" + name + ".bin");
}

// The boot code started the program at its entry point and the program ran to its final loop.
void expectProgramFinished(const RunResult& run) {
    ASSERT_EQ(run.reason, StopReason::IdleLoop)
        << stopReasonName(run.reason) << " at " << std::hex << run.finalPc << ": " << run.failure;
    EXPECT_TRUE(run.leftBootArea);
    EXPECT_EQ(run.firstPcOutsideBootArea, ENTRY_POINT);
    EXPECT_GE(run.finalPc, ENTRY_POINT);
    EXPECT_LT(run.finalPc, LOADED_END);
    EXPECT_EQ(run.rdram.size(), RDRAM_BYTES / 4);
}

constexpr std::uint16_t rgb(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint16_t>(r << 11 | g << 6 | b << 1 | 1);
}

struct PixelSample {
    unsigned x, y;
    std::uint16_t colour;
    const char* what;
};

TEST(HelloExample, SetsUpTheVideoInterfaceAndDrawsItsPicture) {
    const RunResult run = runImage(exampleImage("hello"), LIMITS);
    ASSERT_NO_FATAL_FAILURE(expectProgramFinished(run));
    EXPECT_EQ(run.vi[VI_CONTROL] & 3, 2u) << "16-bit pixels";
    EXPECT_EQ(run.vi[VI_ORIGIN], 0x200000u);
    EXPECT_EQ(run.vi[VI_WIDTH], 320u);
    const auto picture = framebufferPicture(run);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 320u);
    EXPECT_EQ(picture->height, 240u);

    const std::uint16_t box = rgb(4, 6, 14);
    const std::uint16_t white = rgb(31, 31, 31);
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
        const std::uint32_t at = 0x200000 + (sample.y * 320 + sample.x) * 2;
        EXPECT_EQ(run.halfAt(at), sample.colour)
            << sample.what << " at " << sample.x << "," << sample.y << std::hex << ": 0x"
            << run.halfAt(at);
    }
}

constexpr std::uint32_t OUTBOX = 0x300000;

TEST(TourExample, LeavesWhatItComputedInMemory) {
    const RunResult run = runImage(exampleImage("tour"), LIMITS);
    ASSERT_NO_FATAL_FAILURE(expectProgramFinished(run));
    auto result = [&](std::uint32_t slot) { return run.wordAt(OUTBOX + 4 * slot); };
    EXPECT_EQ(result(26), 0x444F4E45u) << "DONE";

    const std::vector<std::uint8_t> stars = readFile(std::string(EXAMPLE_SOURCES) + "/stars.dat");
    EXPECT_EQ(result(0), std::accumulate(stars.begin(), stars.end(), 0u))
        << "sum of the incbin bytes";
    EXPECT_EQ(result(1), stars.size()) << "length of the incbin data";

    std::uint32_t factorial = 1;
    for (std::uint32_t n = 2; n <= 10; ++n)
        factorial *= n;
    EXPECT_EQ(result(2), factorial) << "the routine assembled with obj, run where it was copied";

    const std::uint32_t argument = 7;
    EXPECT_EQ(result(3), argument + 1) << "first routine of the table";
    EXPECT_EQ(result(4), argument * 2) << "second routine of the table";
    EXPECT_EQ(result(5), ~argument) << "third routine of the table";

    EXPECT_EQ(result(6), 20u) << "2+3*4, left to right";
    EXPECT_EQ(result(7), 0x5Fu) << "%1010<4!$FF";
    EXPECT_EQ(result(8), 512u) << "#777+0x1";
    EXPECT_EQ(result(9), 1000u) << "10^6@2";

    std::uint32_t a = 0, b = 1;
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

TEST(BootCode, StartsOnlyImagesWhoseCheckWordsMatch) {
    const Damage cases[] = {
        {"first check word", 0x10, 0x01, false},
        {"second check word", 0x17, 0x80, false},
        {"first program byte", 0x1000, 0x40, false},
        {"last checksummed byte", 0x100FFF, 0x01, false},
        {"first byte past the checksummed megabyte", 0x101000, 0x01, true},
    };
    const std::vector<std::uint8_t> intact = exampleImage("hello");
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        ASSERT_GT(intact.size(), damage.offset);
        std::vector<std::uint8_t> image = intact;
        image[damage.offset] ^= damage.flip;
        const RunResult run = runImage(image, LIMITS);
        ASSERT_EQ(run.reason, StopReason::IdleLoop)
            << stopReasonName(run.reason) << ": " << run.failure;
        EXPECT_EQ(run.leftBootArea, damage.boots);
        if (!damage.boots) {
            EXPECT_GE(run.finalPc, BOOT_AREA_START);
            EXPECT_LT(run.finalPc, BOOT_AREA_END);
        }
    }
}

struct LimitCase {
    const char* what;
    RunLimits limits;
    StopReason reason;
};

TEST(ConsoleRun, StopsAtTheFirstLimitReached) {
    const LimitCase cases[] = {
        {"instruction budget", RunLimits{1000, std::chrono::milliseconds(60'000)},
         StopReason::InstructionBudget},
        {"wall time", RunLimits{1'000'000'000, std::chrono::milliseconds(1)}, StopReason::WallTime},
    };
    const std::vector<std::uint8_t> image = exampleImage("hello");
    for (const LimitCase& limit : cases) {
        SCOPED_TRACE(limit.what);
        const RunResult run = runImage(image, limit.limits);
        EXPECT_EQ(run.reason, limit.reason) << stopReasonName(run.reason);
        EXPECT_LE(run.instructions,
                  std::min<std::uint64_t>(limit.limits.maxInstructions, 5'000'000));
        EXPECT_FALSE(run.leftBootArea) << "stopped before the checksum was done";
    }
}

TEST(ConsoleRun, RejectsWhatIsNoImage) {
    const std::vector<std::uint8_t> notAnImage(64, 0x5A);
    const RunResult run = runImage(notAnImage, LIMITS);
    EXPECT_EQ(run.reason, StopReason::CoreFailure);
    EXPECT_FALSE(run.failure.empty());
}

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
    RunResult sixteen = viewOf(2, 2, 0x00230027, 0x400); // 2 half-lines: one line of two pixels
    sixteen.rdram[0x1000 / 4] = 0xF801'07C1;             // red, then green
    const auto narrow = framebufferPicture(sixteen);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->width, 2u);
    EXPECT_EQ(narrow->height, 2u);
    EXPECT_EQ(narrow->rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}));

    RunResult thirtyTwo = viewOf(3, 1, 0x00230025, 0x400);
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

std::uint32_t bigEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
           bytes[at + 3];
}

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
        const uLong crc = crc32(0, png.data() + at + 4, length + 4);
        EXPECT_EQ(bigEndianAt(png, at + 8 + length), crc) << type;
        if (type == "IHDR") {
            EXPECT_EQ(bigEndianAt(png, at + 8), 2u);
            EXPECT_EQ(bigEndianAt(png, at + 12), 2u);
            EXPECT_EQ(png[at + 16], 8) << "bit depth";
            EXPECT_EQ(png[at + 17], 2) << "RGB";
        }
        if (type == "IDAT") {
            pixels.resize(64);
            uLongf size = pixels.size();
            ASSERT_EQ(uncompress(pixels.data(), &size, png.data() + at + 8, length), Z_OK);
            pixels.resize(size);
        }
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}));
}

} // namespace
} // namespace vortel::emulator
