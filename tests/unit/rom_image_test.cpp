/*
 * Tests copyBootHeader's search for a file named "header" and finishRomImage's padding of the
 * output and stamping of the checksum. Each case runs inside its own ScratchDirectory, so relative
 * names such as "header", "prog/header" and "out.bin" resolve there. The output is first created
 * empty and then reopened with OutputFile, so its final length shows exactly what was written.
 * Failures are checked through the exact console text and the absence of output bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "rom/rom_image.h"
#include "rom_test_support.h"

namespace vortel {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

// currentIsDirectory creates a directory named "header" in the current directory; expectedArea is
// empty in cases where no header is found.
struct HeaderCase {
    const char* label;
    std::optional<Bytes> current;  // "header" in the current directory
    std::optional<Bytes> beside;   // "header" in the program's directory
    bool currentIsDirectory;
    bool found;
    Bytes expectedArea;  // the first 4096 bytes of the output
};

// Zero-pads a short header to BOOT_HEADER_SIZE; for example, 300 bytes become those 300 followed
// by zeros.
Bytes padded(Bytes bytes) {
    bytes.resize(BOOT_HEADER_SIZE, 0);
    return bytes;
}

TEST(CopyBootHeader, LooksInCurrentDirectoryThenProgramDirectory) {
    const Bytes big = test::patternBytes(5000, 1);
    const Bytes exact = test::patternBytes(4096, 2);
    const Bytes small = test::patternBytes(300, 3);
    // The cases show that a header file in the current directory is preferred even when it is
    // shorter, that only the first 4096 bytes are copied, and that an empty file yields 4096
    // zeros. A directory named "header" is passed over for the program directory.
    const HeaderCase cases[] = {
        {"current only", exact, std::nullopt, false, true, exact},
        {"program directory only", std::nullopt, exact, false, true, exact},
        {"current wins even when shorter", small, exact, false, true, padded(small)},
        {"longer file gives its first 4096", big, std::nullopt, false, true,
         Bytes(big.begin(), big.begin() + 4096)},
        {"empty file gives zeros", Bytes{}, std::nullopt, false, true, Bytes(4096, 0)},
        {"directory named header is skipped", std::nullopt, small, true, true, padded(small)},
        {"directory and nothing else", std::nullopt, std::nullopt, true, false, {}},
        {"neither", std::nullopt, std::nullopt, false, false, {}},
    };
    for (const HeaderCase& c : cases) {
        test::ScratchDirectory scratch;
        // "prog" stands in for the program's directory; it is passed with a trailing slash, so
        // "prog/header" is the copy beside it.
        fs::create_directory("prog");
        if (c.current) test::writeBytes("header", *c.current);
        if (c.currentIsDirectory) fs::create_directory("header");
        if (c.beside) test::writeBytes("prog/header", *c.beside);
        // The output starts empty, so any bytes it holds afterwards came from copyBootHeader.
        ASSERT_TRUE(OutputFile::createEmpty("out.bin"));
        OutputFile output;
        ASSERT_TRUE(output.openExisting("out.bin"));
        std::ostringstream console;

        EXPECT_EQ(copyBootHeader((scratch.path() / "prog/").string(), output, console), c.found)
            << c.label;
        ASSERT_TRUE(output.close());
        if (c.found) {
            EXPECT_EQ(console.str(), "") << c.label;
            EXPECT_EQ(test::readBytes("out.bin"), c.expectedArea) << c.label;
        } else {
            EXPECT_EQ(console.str(), "Error opening N64 header.\n") << c.label;
            // When no header is found, not a single byte is written.
            EXPECT_EQ(fs::file_size("out.bin"), 0u) << c.label;
        }
    }
}

// A header that opens but cannot be read (reading the start of a process's own
// memory fails) is reported like one that cannot be opened, and nothing is copied.
TEST(CopyBootHeader, HeaderThatCannotBeReadIsNotCopied) {
    // Skipped where /proc/self/mem is absent; the symlink makes "header" open successfully while
    // its read fails.
    if (!fs::is_regular_file("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
    test::ScratchDirectory scratch;
    fs::create_symlink("/proc/self/mem", "header");
    ASSERT_TRUE(OutputFile::createEmpty("out.bin"));
    OutputFile output;
    ASSERT_TRUE(output.openExisting("out.bin"));
    std::ostringstream console;
    EXPECT_FALSE(copyBootHeader((scratch.path() / "prog/").string(), output, console));
    ASSERT_TRUE(output.close());
    EXPECT_EQ(console.str(), "Error opening N64 header.\n");
    EXPECT_EQ(fs::file_size("out.bin"), 0u);
}

// An output as a pass leaves it: header, program, positioned at its end.
void writePassOutput(OutputFile& output, const Bytes& content) {
    // This leaves the output as a pass leaves it: holding the header and program and positioned at
    // their end.
    ASSERT_TRUE(OutputFile::createEmpty("out.bin"));
    ASSERT_TRUE(output.openExisting("out.bin"));
    ASSERT_TRUE(output.write(content.data(), content.size()));
}

TEST(FinishRomImage, ExtendsToNextTwoMegabytesAndStampsChecksum) {
    struct Case {
        std::uint32_t size;
        std::uint32_t extended;
    };
    // Sizes extend to the next multiple of 0x200000 that is strictly above them, so 2097152
    // becomes 4194304 rather than staying as it is.
    const Case cases[] = {{4196, 2097152}, {2097151, 2097152}, {2097152, 4194304}};
    for (const Case& c : cases) {
        test::ScratchDirectory scratch;
        const Bytes content = test::patternBytes(c.size, c.size);
        OutputFile output;
        writePassOutput(output, content);
        std::ostringstream console;

        EXPECT_EQ(finishRomImage(output, "out.bin", c.size, console), c.extended);
        EXPECT_TRUE(output.close());
        EXPECT_EQ(console.str(), "Extending out.bin from " + std::to_string(c.size) +
                                     " bytes to " + std::to_string(c.extended) +
                                     " bytes . . .\nCalculating checksum . . .\n");
        const Bytes image = test::readBytes("out.bin");
        ASSERT_EQ(image.size(), c.extended);
        const auto checksum = test::bigEndianPair(test::referenceChecksum(image));
        // The stamp at 0x10 is the big-endian reference pair computed over the extended image.
        EXPECT_TRUE(std::equal(checksum.begin(), checksum.end(), image.begin() + 0x10)) << c.size;
        // Everything else is the pass's output followed by zero bytes.
        Bytes expected = content;
        // The extension is zero bytes.
        expected.resize(c.extended, 0);
        std::copy(checksum.begin(), checksum.end(), expected.begin() + 0x10);
        EXPECT_TRUE(image == expected) << c.size;
    }
}

TEST(FinishRomImage, ExtendedSizeIsAlwaysAboveTheSize) {
    EXPECT_EQ(extendedRomSize(0), 0x200000u);
    EXPECT_EQ(extendedRomSize(0x1FFFFF), 0x200000u);
    EXPECT_EQ(extendedRomSize(0x200000), 0x400000u);
    // 0xFFDFFFFF still extends to 0xFFE00000, a value that fits in 32 bits.
    EXPECT_EQ(extendedRomSize(0xFFDFFFFF), 0xFFE00000u);
}

TEST(FinishRomImage, FailedWritesAreReportedNotPassedAsSuccess) {
    struct Case {
        const char* label;
        std::uint32_t size;
        rlim_t fileSizeLimit;  // 0: no limit
        bool earlierWriteFailed;
        const char* printed;
    };
    // Printed first only when the extension itself is attempted.
    const char* extending = "Extending out.bin from 4196 bytes to 2097152 bytes . . .\n";
    // In the first case a 1 MiB file-size limit makes the extension to 2 MiB fail. In the second,
    // an earlier failed write is reported before extending. In the third, 0xFFE00000 has no 2 MiB
    // step left below 4 GB, so only the error line is printed.
    const Case cases[] = {
        {"medium full at the extension", 4196, 1 << 20, false, "Error writing output file.\n"},
        {"a pass write failed before", 4196, 0, true, "Error writing output file.\n"},
        {"no room below 4 GB", 0xFFE00000u, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory scratch;
        OutputFile output;
        writePassOutput(output, test::patternBytes(4196, 9));
        if (c.earlierWriteFailed) output.markFailed();
        std::ostringstream console;
        std::optional<std::uint32_t> result;
        {
            // Confining the limit to this scope lifts it, and restores the SIGXFSZ handler, right
            // after close.
            std::optional<test::FileSizeLimit> limit;
            if (c.fileSizeLimit != 0) limit.emplace(c.fileSizeLimit);
            result = finishRomImage(output, "out.bin", c.size, console);
            output.close();
        }
        // Every failure must come back as an empty result, never as a size.
        EXPECT_EQ(result, std::nullopt) << c.label;
        const std::string expected =
            c.printed ? std::string(extending) + c.printed : "Error writing output file.\n";
        EXPECT_EQ(console.str(), expected) << c.label;
    }
}

}  // namespace
}  // namespace vortel
