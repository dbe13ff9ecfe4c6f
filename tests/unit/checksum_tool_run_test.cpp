/*
 * Runs the whole checksum tool through runChecksumTool against image files written into a scratch
 * directory. Its stdout and stderr are captured in string streams. Each test compares the printed
 * report and the file left on disk with values built by the test support helpers. A complete run
 * prints a banner, a format line, the old and calculated checksums as two groups of four hex
 * bytes, and a write-back note. Failures put one message on stderr and return 1, or 2 for usage
 * errors. The cases cover byte-order detection, forced orders, short and odd-length images,
 * lengths beyond 32 bits, failed writes and read-only files.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>

#include "checksum_tool/checksum_tool.h"
#include "rom_test_support.h"

namespace vortel {
namespace {

using test::Bytes;
using test::ReferenceChecksum;
namespace fs = std::filesystem;

// 0x101000 is the 4096 bytes of the boot-area case plus the 1048576 bytes that its note says
// remain. Images at least this long are checksummed with no short-image note.
constexpr std::size_t RANGE_END = 0x101000;

struct ToolResult {
    int status;
    std::string out;
    std::string err;
};

// The argument list starts with the program name. The failure cases show that this name is echoed
// as the prefix of every error and in the usage line.
ToolResult runTool(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = runChecksumTool(arguments, out, err);
    return {status, out.str(), err.str()};
}

// The banner is two lines and an empty one, before anything else.
std::string afterBanner(const std::string& out) {
    // rfind with position 0 can only match at the very start, so this checks that the output
    // begins with the banner.
    EXPECT_EQ(out.rfind("TARNWICK V", 0), 0u) << out;
    const auto end = out.find("\n\n");
    EXPECT_NE(end, std::string::npos) << out;
    // Exactly one newline before the first blank line means the banner is two lines. If no blank
    // line is found, the whole output is returned so the caller's comparison still shows it.
    EXPECT_EQ(std::count(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(end), '\n'), 1);
    return end == std::string::npos ? out : out.substr(end + 2);
}

// Prints eight bytes the way the tool shows a checksum pair. That is 25 characters plus the
// terminator, which fit in the 64-byte buffer.
std::string hexLine(const std::array<std::uint8_t, 8>& b) {
    char text[64];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X  %02X %02X %02X %02X\n", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7]);
    return text;
}

// Swaps each pair of neighbouring bytes, so 01 02 03 04 becomes 02 01 04 03. Applying it twice
// gives back the input.
std::array<std::uint8_t, 8> pairSwapped(std::array<std::uint8_t, 8> b) {
    for (std::size_t i = 0; i < 8; i += 2) std::swap(b[i], b[i + 1]);
    return b;
}

// Reads the eight bytes at offset 0x10. The expected old checksum is taken from here, and the
// expected new one is written here.
std::array<std::uint8_t, 8> storedAt16(const Bytes& image) {
    std::array<std::uint8_t, 8> b{};
    std::copy_n(image.begin() + 0x10, 8, b.begin());
    return b;
}

// An image of `size` bytes with the native magic and stored words 01..08.
Bytes nativeImage(std::size_t size, std::uint32_t seed = 41) {
    Bytes image = test::patternBytes(size, seed);
    // Only the first four bytes and offsets 0x10 to 0x17 are fixed. This makes OLD_LINE match
    // every image built here.
    const std::uint8_t start[] = {0x80, 0x37, 0x12, 0x40};
    std::copy(std::begin(start), std::end(start), image.begin());
    for (std::uint8_t i = 0; i < 8; ++i) image[0x10 + i] = static_cast<std::uint8_t>(i + 1);
    return image;
}

// Clears the magic bytes, so detection must rely on bytes 8 and 9. In the cases below, 0x80 at
// byte 8 alone gives native and 0x80 at byte 9 alone gives swapped. 0x80 at both or neither makes
// the tool refuse the image.
Bytes withDetectionBytes(Bytes image, std::uint8_t b8, std::uint8_t b9) {
    std::fill_n(image.begin(), 4, 0);
    image[8] = b8;
    image[9] = b9;
    return image;
}

// The old line is the same for native and pair-swapped images, because the tool shows the stored
// words in the image's own order.
const std::string OLD_LINE = "Old Checksum:        01 02 03 04  05 06 07 08\n";
const std::string WRITTEN = "New checksum successfully written.\n";
const std::string READ_ONLY = "File opened in read-only mode, new checksum not written.\n";
// Every test writes its image under the name rom.z64, so this name appears in both format lines.
const std::string NATIVE_FORMAT = "The image 'rom.z64' is in original (not swapped) format.\n";
const std::string SWAPPED_FORMAT = "The image 'rom.z64' is in V64 (byte-swapped) format.\n";

struct RunCase {
    const char* label;
    Bytes image;
    std::vector<std::string> arguments;
    unsigned readSwap;    // order the tool should read the words in
    unsigned storeSwap;   // order the written bytes should have
    std::string before;   // stdout between the banner and the checksum lines
    // True when -r is given. The file must then keep its bytes, and the read-only note replaces
    // the written note.
    bool readOnly;
};

TEST(ChecksumToolRun, CompleteRunsReportAndWriteBack) {
    // This image is 1000 bytes longer than the checksummed range.
    const Bytes native = nativeImage(RANGE_END + 1000);
    // Swapping every byte pair of the native image gives one that the tool must detect as
    // byte-swapped.
    const Bytes swapped = test::pairSwapped(native);
    const std::string uncertain =
        "WARNING: I am not 100% certain, but the image 'rom.z64' appears to be in ";
    const RunCase cases[] = {
        {"native", native, {"tarnwick", "rom.z64"}, 0, 0, NATIVE_FORMAT, false},
        {"swapped", swapped, {"tarnwick", "rom.z64"}, 1, 1, SWAPPED_FORMAT, false},
        {"read-only option", native, {"tarnwick", "-r", "rom.z64"}, 0, 0, NATIVE_FORMAT, true},
        {"forced swapped", native, {"tarnwick", "rom.z64", "-s"}, 1, 1, SWAPPED_FORMAT, false},
        {"forced native", swapped, {"tarnwick", "-o", "rom.z64"}, 0, 0, NATIVE_FORMAT, false},
        {"fallback native", withDetectionBytes(native, 0x80, 0x00), {"tarnwick", "rom.z64"}, 0, 0,
         uncertain + "original (not swapped) format.\n", false},
        {"fallback swapped", withDetectionBytes(swapped, 0x00, 0x80), {"tarnwick", "rom.z64"}, 1, 1,
         uncertain + "V64 (byte-swapped) format.\n", false},
        {"longer than the range, odd length", nativeImage(RANGE_END + 1),
         {"tarnwick", "rom.z64"}, 0, 0, NATIVE_FORMAT, false},
    };
    for (const RunCase& c : cases) {
        // Each case gets a fresh scratch directory, so a checksum written back in one case never
        // feeds the next.
        test::ScratchDirectory scratch;
        test::writeBytes("rom.z64", c.image);
        const ToolResult result = runTool(c.arguments);

        // The expected checksum is computed from the words read in the order the tool should
        // detect or be forced to use. It is then laid out as eight big-endian bytes.
        const auto calculated = test::bigEndianPair(test::referenceChecksum(c.image, c.readSwap));
        // The stored words are shown in the image's order, as the calculated ones.
        const auto shownOld = c.readSwap ? pairSwapped(storedAt16(c.image)) : storedAt16(c.image);
        const std::string expected = c.before + "Old Checksum:        " + hexLine(shownOld) +
                                     "Calculated Checksum: " + hexLine(calculated) +
                                     (c.readOnly ? READ_ONLY : WRITTEN);
        EXPECT_EQ(result.status, 0) << c.label;
        EXPECT_EQ(result.err, "") << c.label;
        EXPECT_EQ(afterBanner(result.out), expected) << c.label;

        // Only the eight bytes at 0x10 may change, and only without -r. A swapped image stores the
        // new words pair-swapped, so calculated AB CD is stored as CD AB.
        Bytes expectedImage = c.image;
        if (!c.readOnly) {
            const auto stored = c.storeSwap ? pairSwapped(calculated) : calculated;
            std::copy(stored.begin(), stored.end(), expectedImage.begin() + 0x10);
        }
        // The whole file is compared, so a stray write anywhere else also fails the case.
        EXPECT_TRUE(test::readBytes("rom.z64") == expectedImage) << c.label;
    }
}

TEST(ChecksumToolRun, OldSwappedImageLooksTheSameAsNative) {
    test::ScratchDirectory scratch;
    // The pair-swapped image is detected as swapped, and its stored words are shown swapped back.
    // So its old checksum still prints as 01 to 08.
    test::writeBytes("rom.z64", test::pairSwapped(nativeImage(RANGE_END)));
    const ToolResult result = runTool({"tarnwick", "rom.z64"});
    EXPECT_NE(afterBanner(result.out).find(OLD_LINE), std::string::npos);
}

TEST(ChecksumToolRun, SecondRunShowsTheWrittenChecksumAsOld) {
    // In both formats the second run must read back the words that the first run wrote. Because a
    // swapped image is read swapped back, the expected value is the native image's checksum in
    // both cases.
    for (bool swap : {false, true}) {
        test::ScratchDirectory scratch;
        const Bytes native = nativeImage(RANGE_END);
        test::writeBytes("rom.z64", swap ? test::pairSwapped(native) : native);
        // ASSERT stops the case if the first run failed, since the second run's output would then
        // mean nothing.
        ASSERT_EQ(runTool({"tarnwick", "rom.z64"}).status, 0);
        const ToolResult second = runTool({"tarnwick", "rom.z64"});
        const std::string words = hexLine(test::bigEndianPair(test::referenceChecksum(native)));
        EXPECT_NE(second.out.find("Old Checksum:        " + words), std::string::npos) << swap;
        EXPECT_NE(second.out.find("Calculated Checksum: " + words), std::string::npos) << swap;
    }
}

TEST(ChecksumToolRun, ShortImagesAndTheirNotes) {
    // This is a fixed expected line for the 4096-byte case, whose note says that everything past
    // the end of the file counts as zero.
    const std::string zeroRange = "Calculated Checksum: F8 CA 4D DC  30 3A 4D DC\n";
    const std::string tooShort =
        "tarnwick: File is too short to be a N64 ROM Image, cannot checksum it.\n";
    struct Case {
        const char* label;
        std::size_t size;
        int status;
        std::string out;  // after the banner
        std::string err;
    };
    const Case cases[] = {
        {"11 bytes", 11, 1, "", tooShort},
        {"2000 bytes", 2000, 1, NATIVE_FORMAT, tooShort},
        {"exactly the boot area", 4096, 0,
         NATIVE_FORMAT +
             "File is only 4096 bytes long, remaining 1048576 to be checksummed will be "
             "assumed 0.\n" +
             OLD_LINE + zeroRange + WRITTEN,
         ""},
        {"one byte short of the range", RANGE_END - 1, 1, NATIVE_FORMAT,
         "tarnwick: File length is not a multiple of four, cannot calculate checksum.\n"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory scratch;
        // Images under 12 bytes are plain 0x80 filler. The 11-byte case expects no format line,
        // while 2000 bytes is detected as native first and only then rejected as too short.
        Bytes image = c.size < 12 ? Bytes(c.size, 0x80) : nativeImage(c.size);
        // Filling the 4096-byte image past the stored words with 0x77 gives it fixed content, so
        // the constant checksum line holds.
        if (c.size == 4096) std::fill(image.begin() + 0x18, image.end(), 0x77);
        test::writeBytes("rom.z64", image);
        const ToolResult result = runTool({"tarnwick", "rom.z64"});
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_EQ(afterBanner(result.out), c.out) << c.label;
        EXPECT_EQ(result.err, c.err) << c.label;
        // A failed run must leave the file exactly as written.
        if (c.status != 0) {
            EXPECT_TRUE(test::readBytes("rom.z64") == image) << c.label;
        }
    }
}

TEST(ChecksumToolRun, FailuresGoToStandardErrorWithStatus) {
    // Only the start of stderr is compared. A usage error must print exactly four newlines, one
    // more than shown here.
    const std::string usage =
        "Usage: ./bin/tarnwick [-r] [-o|-s] <File>\n\n"
        "This program calculates the ROM checksum for Nintendo64 ROM images.\n";
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        int status;
        std::string errStart;
    };
    const Case cases[] = {
        {"no file", {"./bin/tarnwick"}, 2, usage},
        {"two files", {"./bin/tarnwick", "rom.z64", "other"}, 2, usage},
        {"bad option", {"./bin/tarnwick", "-x", "rom.z64"}, 2, usage},
        {"missing", {"./bin/tarnwick", "missing.z64"}, 1,
         "./bin/tarnwick: Could not open file 'missing.z64' for reading.\n"},
        {"directory", {"./bin/tarnwick", "folder"}, 1,
         "./bin/tarnwick: Could not open file 'folder' for reading.\n"},
        {"undetectable", {"./bin/tarnwick", "both.z64"}, 1,
         "./bin/tarnwick: Could not detect type of image 'both.z64', use commandline to "
         "override.\n"},
        {"neither", {"./bin/tarnwick", "neither.z64"}, 1,
         "./bin/tarnwick: Could not detect type of image 'neither.z64', use commandline to "
         "override.\n"},
    };
    for (const Case& c : cases) {
        // Every case creates all the files and the folder, so any argument list finds what it
        // names. rom.z64 must stay unchanged even in cases that name other files.
        test::ScratchDirectory scratch;
        const Bytes image = nativeImage(RANGE_END);
        test::writeBytes("rom.z64", image);
        test::writeBytes("both.z64", withDetectionBytes(image, 0x80, 0x80));
        test::writeBytes("neither.z64", withDetectionBytes(image, 0x00, 0x00));
        // A directory of the given name must be reported as a file that cannot be opened for
        // reading.
        fs::create_directory("folder");
        const ToolResult result = runTool(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.label;
        // A failure must print nothing on stdout after the banner.
        EXPECT_EQ(afterBanner(result.out), "") << c.label;
        EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << c.label << "\n" << result.err;
        if (c.status == 2) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 4) << c.label;
        }
        EXPECT_TRUE(test::readBytes("rom.z64") == image) << c.label;
    }
}

TEST(ChecksumToolRun, ImageBeyondFourGigabytesIsAcceptedWithoutNote) {
    test::ScratchDirectory scratch;
    const Bytes image = nativeImage(RANGE_END);
    test::writeBytes("rom.z64", image);
    // Cut to 32 bits, this length would look like a short image of 4104 bytes.
    std::error_code error;
    // The file grows to 2^32 + 4104 bytes with zeros past the original image. The calculated
    // checksum must therefore equal the original image's checksum, and no short-image note may
    // appear.
    fs::resize_file("rom.z64", (std::uint64_t{1} << 32) + 4104, error);
    // The test is skipped where the filesystem cannot hold a sparse file that large.
    if (error) GTEST_SKIP() << "no sparse file of that size here";
    const ToolResult result = runTool({"tarnwick", "rom.z64"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(afterBanner(result.out),
              NATIVE_FORMAT + OLD_LINE + "Calculated Checksum: " +
                  hexLine(test::bigEndianPair(test::referenceChecksum(image))) + WRITTEN);
}

TEST(ChecksumToolRun, FailedWriteBackIsAnError) {
    test::ScratchDirectory scratch;
    test::writeBytes("rom.z64", nativeImage(RANGE_END));
    ToolResult result;
    {
        // The limit ends with this scope, before the checks below touch the file.
        test::FileSizeLimit limit(0x10);  // nothing may be written from offset 16 on
        result = runTool({"tarnwick", "rom.z64"});
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tarnwick: Could not write new checksum to file 'rom.z64'!\n");
    // The calculated line is still printed before the failed write, but the success note must not
    // be.
    EXPECT_EQ(afterBanner(result.out).find(WRITTEN), std::string::npos);
    EXPECT_NE(result.out.find("Calculated Checksum: "), std::string::npos);
}

TEST(ChecksumToolRun, ReadOnlyFileIsCheckedButNotWritten) {
    test::ScratchDirectory scratch;
    const Bytes image = nativeImage(RANGE_END);
    test::writeBytes("rom.z64", image);
    ::chmod("rom.z64", 0444);
    // The test is skipped when the user can write to the file despite mode 0444, as a superuser
    // can.
    if (::access("rom.z64", W_OK) == 0) GTEST_SKIP() << "file permissions do not bind this user";
    const ToolResult result = runTool({"tarnwick", "rom.z64"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string out = afterBanner(result.out);
    // Without -r, the tool must still fall back to read-only mode and say so, and it must return
    // 0.
    EXPECT_NE(out.find(READ_ONLY), std::string::npos);
    EXPECT_TRUE(test::readBytes("rom.z64") == image);
}

}  // namespace
}  // namespace vortel
