#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/output_file.h"
#include "platform/text_file.h"

namespace vortel {
namespace {

std::filesystem::path scratchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("vortel-text-" + std::to_string(::getpid()) + "-" + name);
}

std::vector<std::string> readAll(const std::string& content, std::size_t limit) {
    const auto path = scratchFile("read");
    std::ofstream(path, std::ios::binary) << content;
    TextReader reader;
    EXPECT_TRUE(reader.open(path.string()));
    std::vector<std::string> lines;
    std::string line;
    while (!reader.atEnd()) {
        reader.readLine(line, limit);
        lines.push_back(line);
    }
    std::filesystem::remove(path);
    return lines;
}

TEST(TextReader, ReadsAsDosTextModeDid) {
    using Lines = std::vector<std::string>;
    const struct {
        std::string content;
        std::size_t limit;
        Lines lines;
    } cases[] = {
        // A final line end gives one more, empty, line; its absence does not.
        {"a\nb\n", 10, Lines{"a", "b", ""}},
        {"a\nb", 10, Lines{"a", "b"}},
        {"", 10, Lines{""}},
        // CR before LF belongs to the line end; a lone CR is text.
        {"a\r\nb\rc\r\n", 10, Lines{"a", "b\rc", ""}},
        // A line that fills the limit leaves its line end for the next read.
        {"abcd\nxy\n", 4, Lines{"abcd", "", "xy", ""}},
        {"abcdef\n", 4, Lines{"abcd", "ef", ""}},
        {"abc\n", 4, Lines{"abc", ""}},
        // A NUL byte ends the line's text; the rest of the line is consumed.
        {std::string("ab\0cd\nx\n", 8), 10, Lines{"ab", "x", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(c.content, c.limit), c.lines) << c.content;
}

TEST(TextReader, RefusesDirectoriesAndMissingFiles) {
    TextReader reader;
    EXPECT_FALSE(reader.open(std::filesystem::temp_directory_path().string()));
    EXPECT_FALSE(reader.open(scratchFile("absent").string()));
    EXPECT_FALSE(reader.open(""));
}

TEST(OutputFile, RepeatedPatternsAndFailureOnFullDevice) {
    const auto path = scratchFile("out");
    ASSERT_TRUE(OutputFile::createEmpty(path.string()));
    OutputFile output;
    ASSERT_TRUE(output.openExisting(path.string()));
    const std::uint8_t pattern[] = {0x12, 0x34, 0x56};
    output.writeWordBigEndian(0xA1B2C3D4);
    output.writeRepeated(pattern, sizeof pattern, 70000);
    EXPECT_EQ(output.position(), 4u + 3u * 70000u);
    ASSERT_TRUE(output.close());
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 4u + 3u * 70000u);
    EXPECT_EQ(bytes[0], 0xA1);
    EXPECT_EQ(bytes[3], 0xD4);
    for (std::size_t i = 4; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], pattern[(i - 4) % 3]) << i;
    std::filesystem::remove(path);

    if (std::filesystem::exists("/dev/full")) {
        OutputFile full;
        // Not a regular file: it is no place for an output image.
        EXPECT_FALSE(full.openExisting("/dev/full"));
    }
}

}  // namespace
}  // namespace vortel
