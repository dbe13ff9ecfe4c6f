// Buffered text and binary files against plain byte-at-a-time references, on
// contents that put carriage returns, line ends and NULs across every buffer
// boundary a power-of-two buffer could have.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/text_file.h"

namespace vortel {
namespace {

std::filesystem::path scratchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("vortel-perf-" + std::to_string(::getpid()) + "-" + name);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The reading rules one byte at a time: "\r\n" is a line end, a line end right
// after maxChars characters stays for the next read, a NUL cuts the line's text,
// and the read that meets the end of the data sets atEnd.
class ReferenceReader {
  public:
    explicit ReferenceReader(std::string data) : data_(std::move(data)) {}

    void readLine(std::string& line, std::size_t maxChars) {
        line.clear();
        std::size_t nulAt = std::string::npos;
        while (line.size() < maxChars) {
            const int c = nextByte();
            if (c < 0) {
                atEnd_ = true;
                break;
            }
            if (c == '\n')
                break;
            if (c == 0 && nulAt == std::string::npos)
                nulAt = line.size();
            line.push_back(static_cast<char>(c));
        }
        if (nulAt != std::string::npos)
            line.resize(nulAt);
    }
    bool atEnd() const { return atEnd_; }

  private:
    int nextByte() {
        if (position_ == data_.size())
            return -1;
        const char c = data_[position_++];
        if (c == '\r' && position_ < data_.size() && data_[position_] == '\n') {
            ++position_;
            return '\n';
        }
        return static_cast<unsigned char>(c);
    }

    std::string data_;
    std::size_t position_ = 0;
    bool atEnd_ = false;
};

std::string randomText(std::mt19937& random, std::size_t size) {
    static const char ALPHABET[] = {'a', 'b', ' ', ';', '\r', '\n', '\0', '\xe9'};
    std::uniform_int_distribution<int> pick(0, 99);
    std::string text(size, 'x');
    for (char& c : text) {
        const int roll = pick(random);
        // Mostly line text, so that lines also reach the limits.
        c = roll < 85 ? static_cast<char>('c' + roll % 20) : ALPHABET[roll % 8];
    }
    return text;
}

// Around every multiple of 4 KB: a carriage return as the last byte before the
// boundary, followed by a line end, by text, or by another carriage return.
std::string boundaryText(std::mt19937& random, std::size_t size) {
    std::string text = randomText(random, size);
    static const char FOLLOWERS[] = {'\n', 'x', '\r', '\0'};
    for (std::size_t at = 4096, k = 0; at < size; at += 4096, ++k) {
        text[at - 1] = '\r';
        text[at] = FOLLOWERS[k % 4];
    }
    return text;
}

// How the reader under test is asked for lines: copied, as views into its
// buffer, or the two in turn.
enum class ReadStyle { Copies, Views, Alternating };

// Reads the lines of `reader`, opened on `content` somehow, and compares them
// with the byte reader's.
void expectReaderLines(TextReader& reader, const std::string& content, std::size_t limit,
                       ReadStyle style, const std::string& what) {
    ReferenceReader reference(content);
    std::string line;
    std::string scratch;
    std::string expected;
    for (std::size_t number = 1; !reference.atEnd(); ++number) {
        reference.readLine(expected, limit);
        ASSERT_FALSE(reader.atEnd()) << what << ", line " << number;
        const bool view =
            style == ReadStyle::Views || (style == ReadStyle::Alternating && number % 2 == 0);
        if (view)
            line.assign(reader.readLineView(scratch, limit));
        else
            reader.readLine(line, limit);
        ASSERT_EQ(line, expected) << what << ", line " << number << ", view " << view;
        ASSERT_EQ(reader.atEnd(), reference.atEnd()) << what << ", line " << number;
    }
}

void expectSameLines(const std::string& content, std::size_t limit, const std::string& what) {
    const auto path = scratchFile("reader");
    std::ofstream(path, std::ios::binary) << content;
    for (const ReadStyle style : {ReadStyle::Copies, ReadStyle::Views, ReadStyle::Alternating}) {
        // The same bytes held in memory read by the same rules.
        TextReader fromBytes;
        fromBytes.openBytes(content);
        expectReaderLines(fromBytes, content, limit, style, what + ", from memory");
        TextReader reader;
        ASSERT_TRUE(reader.open(path.string()));
        expectReaderLines(reader, content, limit, style, what);
    }
    std::filesystem::remove(path);
}

TEST(PerfTextReader, AgreesWithTheByteReaderOnShortTrickyFiles) {
    const std::vector<std::string> contents = {
        "",
        "\n",
        "\r",
        "\r\n",
        "\r\r\n",
        "\n\r",
        "ab",
        "ab\r",
        "ab\r\r",
        "a\0b\nc",
        "\0\r\n",
        std::string(253, 'x') + "\r\n" + "y",
        std::string(254, 'x') + "\r\n",
        std::string(254, 'x') + "\n",
        std::string(255, 'x') + "\r\nz",
        std::string(600, 'q'),
        std::string(253, 'x') + "\rz\n",
        std::string(300, '\0') + "\n",
    };
    for (std::size_t limit : {1, 2, 3, 253, 254, 255}) {
        for (std::size_t i = 0; i < contents.size(); ++i)
            expectSameLines(contents[i], limit, "content " + std::to_string(i));
    }
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i)
        expectSameLines(randomText(random, random() % 900), 1 + random() % 300,
                        "random " + std::to_string(i));
}

TEST(PerfTextReader, AgreesWithTheByteReaderAcrossBufferBoundaries) {
    std::mt19937 random(11);
    for (std::size_t limit : {254, 255, 4096}) {
        expectSameLines(boundaryText(random, 1100000), limit, "limit " + std::to_string(limit));
    }
    // Lines that all end in "\r\n" with one side of the pair on each side of a boundary.
    std::string pairs;
    while (pairs.size() < 700000)
        pairs += std::string(random() % 7, 'k') + "\r\n";
    expectSameLines(pairs, 254, "pairs");
}

// The read buffer is sized by the file's size when it is opened; bytes
// written after that are still read, in more refills.
TEST(PerfTextReader, AFileThatGrowsAfterOpeningIsReadWhole) {
    std::mt19937 random(19);
    const auto path = scratchFile("growing");
    for (const std::size_t before : {0, 1, 4095, 4096, 4097, 70000}) {
        const std::string first = randomText(random, before);
        const std::string later = boundaryText(random, 300000);
        std::ofstream(path, std::ios::binary) << first;
        TextReader reader;
        ASSERT_TRUE(reader.open(path.string()));
        std::ofstream(path, std::ios::binary | std::ios::app) << later;
        expectReaderLines(reader, first + later, 254, ReadStyle::Alternating,
                          std::to_string(before) + " bytes at opening");
    }
    std::filesystem::remove(path);
}

// One reader opened on small and large files in turn, so that its buffer is
// kept, outgrown and reused; lines and raw blocks both come out whole.
TEST(PerfTextReader, OneReaderReadsSmallAndLargeFilesInTurn) {
    std::mt19937 random(23);
    const auto path = scratchFile("sizes");
    TextReader reader;
    for (const std::size_t size : {10, 300000, 0, 5000, 1100000, 4096, 262144, 262145, 3}) {
        const std::string content = boundaryText(random, size);
        std::ofstream(path, std::ios::binary) << content;
        ASSERT_TRUE(reader.open(path.string()));
        expectReaderLines(reader, content, 254, ReadStyle::Views, std::to_string(size));
        ASSERT_TRUE(reader.open(path.string()));
        std::string blocks;
        for (std::string_view block;
             !(block = reader.readBytesView(1 + random() % 300000)).empty();)
            blocks += block;
        EXPECT_TRUE(blocks == content) << size << " bytes read as blocks";
        EXPECT_EQ(reader.position(), content.size());
    }
    std::filesystem::remove(path);
}

TEST(PerfTextReader, ReadsWholeFilesUpToTheLimitOnly) {
    const auto path = scratchFile("whole");
    std::mt19937 random(29);
    const std::string content = randomText(random, 9000);
    std::ofstream(path, std::ios::binary) << content;
    const struct {
        std::string path;
        std::size_t limit;
        WholeFileRead result;
        std::string bytes;
    } cases[] = {
        {path.string(), 9000, WholeFileRead::Read, content},
        {path.string(), 1 << 20, WholeFileRead::Read, content},
        {path.string(), 8999, WholeFileRead::TooLarge, ""},
        {path.string(), 0, WholeFileRead::TooLarge, ""},
        {std::filesystem::temp_directory_path().string(), 1 << 20, WholeFileRead::CannotOpen, ""},
        {scratchFile("absent").string(), 1 << 20, WholeFileRead::CannotOpen, ""},
        {"", 1 << 20, WholeFileRead::CannotOpen, ""},
    };
    for (const auto& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(readWholeFile(c.path, c.limit, bytes), c.result) << c.path << " " << c.limit;
        if (c.result == WholeFileRead::Read) {
            EXPECT_TRUE(bytes == c.bytes) << c.path;
        }
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    std::string bytes = "left over";
    EXPECT_EQ(readWholeFile(path.string(), 0, bytes), WholeFileRead::Read);
    EXPECT_EQ(bytes, "");
    std::filesystem::remove(path);
}

TEST(PerfTextWriter, KeepsEveryByteInOrderWhateverTheWriteSizes) {
    const auto path = scratchFile("writer");
    std::mt19937 random(3);
    std::string expected;
    TextWriter writer;
    ASSERT_TRUE(writer.create(path.string()));
    for (int i = 0; i < 3000; ++i) {
        // Sizes from nothing to several buffers' worth.
        const std::size_t size = i % 500 == 499 ? 700000 + random() % 9 : random() % 400;
        const std::string text = randomText(random, size);
        if (i % 2 == 0) {
            writer.write(text);
            expected += text;
        } else {
            writer.writeLine(text);
            expected += text + "\n";
        }
    }
    ASSERT_TRUE(writer.close());
    EXPECT_TRUE(readFile(path) == expected) << "file differs from the bytes written";
    std::filesystem::remove(path);
}

// A failed write from a block written long before close() still reaches it, and
// a reader closed halfway starts afresh when opened again.
TEST(PerfTextWriter, ReportsAFailedWriteFromSmallAndLargeFiles) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::mt19937 random(9);
    for (const std::size_t size : {std::size_t{100}, std::size_t{600000}, std::size_t{3000000}}) {
        TextWriter writer;
        ASSERT_TRUE(writer.create("/dev/full"));
        const std::string text = randomText(random, 1000);
        for (std::size_t written = 0; written < size; written += text.size()) writer.write(text);
        EXPECT_FALSE(writer.close()) << size << " bytes";
        EXPECT_TRUE(writer.failed()) << size << " bytes";
    }
}

TEST(PerfTextReader, ClosingHalfwayThenReadingAgainGivesTheSameLines) {
    const auto path = scratchFile("halfway");
    std::mt19937 random(13);
    const std::string content = randomText(random, 3000000);
    std::ofstream(path, std::ios::binary) << content;
    TextReader reader;
    std::string first;
    std::string line;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(reader.open(path.string()));
        std::string lines;
        for (int i = 0; i < 2000 * (attempt + 1); ++i) {
            reader.readLine(line, 254);
            lines += line + "\n";
        }
        if (attempt == 0) first = lines;
        EXPECT_EQ(lines.substr(0, first.size()), first);
        reader.close();
    }
    std::filesystem::remove(path);
}

void appendPattern(std::string& out, const std::uint8_t* pattern, std::size_t size,
                   std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i)
        out.append(reinterpret_cast<const char*>(pattern), size);
}

TEST(PerfOutputFile, BufferedWritesMatchTheBytesAskedFor) {
    const auto path = scratchFile("output");
    ASSERT_TRUE(OutputFile::createEmpty(path.string()));
    OutputFile output;
    ASSERT_TRUE(output.openExisting(path.string()));
    std::mt19937 random(5);
    std::string expected;
    const std::uint8_t patterns[][4] = {{0xAB}, {0x12, 0x34}, {1, 2, 3}, {0xDE, 0xAD, 0xBE, 0xEF}};
    for (int i = 0; i < 4000; ++i) {
        const int kind = static_cast<int>(random() % 4);
        if (kind == 0) {
            const std::uint32_t word = static_cast<std::uint32_t>(random());
            output.writeWordBigEndian(word);
            for (int shift = 24; shift >= 0; shift -= 8)
                expected.push_back(static_cast<char>(word >> shift));
        } else if (kind == 1) {
            const std::string bytes = randomText(random, i % 997 == 0 ? 300000 : random() % 64);
            output.write(bytes.data(), bytes.size());
            expected += bytes;
        } else {
            const std::size_t size = 1 + random() % 4;
            const std::uint64_t count = i % 1000 == 0 ? 200000 + random() % 7 : random() % 50;
            output.writeRepeated(patterns[size - 1], size, count);
            appendPattern(expected, patterns[size - 1], size, count);
        }
        ASSERT_EQ(output.position(), expected.size()) << "after step " << i;
    }
    // What the ROM finishing sees through the handle is everything written so far.
    std::FILE* handle = output.flushedHandle();
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(std::fseek(handle, 0, SEEK_END), 0);
    output.syncPosition();
    EXPECT_EQ(output.position(), expected.size());
    output.writeWordBigEndian(0x01020304);
    expected += "\x01\x02\x03\x04";
    ASSERT_TRUE(output.close());
    EXPECT_TRUE(readFile(path) == expected) << "file differs from the bytes written";
    std::filesystem::remove(path);
}

TEST(PerfOutputFile, WordsAroundTheEndOfTheBufferKeepTheirBytes) {
    // Words that fit the buffer are stored inline; from 3 bytes of room down
    // they take the path that writes the buffer out first. 256 KB is its size.
    constexpr std::size_t BUFFER = std::size_t{1} << 18;
    for (std::size_t before : {BUFFER - 8, BUFFER - 5, BUFFER - 4, BUFFER - 3, BUFFER - 2,
                               BUFFER - 1, BUFFER, BUFFER + 1}) {
        const auto path = scratchFile("words");
        ASSERT_TRUE(OutputFile::createEmpty(path.string()));
        OutputFile output;
        ASSERT_TRUE(output.openExisting(path.string()));
        const std::string filler(before, '\x5A');
        ASSERT_TRUE(output.write(filler.data(), filler.size()));
        std::string expected = filler;
        for (std::uint32_t word : {0x11223344u, 0xA5A5A5A5u, 0x00FF00FFu}) {
            ASSERT_TRUE(output.writeWordBigEndian(word));
            for (int shift = 24; shift >= 0; shift -= 8)
                expected.push_back(static_cast<char>(word >> shift));
        }
        EXPECT_EQ(output.position(), expected.size()) << before;
        ASSERT_TRUE(output.close());
        EXPECT_TRUE(readFile(path) == expected) << "file differs after " << before << " bytes";
        std::filesystem::remove(path);
    }
}

TEST(PerfOutputFile, AWordWithoutAnOpenFileIsCountedOrRefused) {
    OutputFile closed;
    EXPECT_FALSE(closed.writeWordBigEndian(0x01020304));
    EXPECT_TRUE(closed.failed());

    OutputFile measuring;
    measuring.discardWrites();
    EXPECT_TRUE(measuring.writeWordBigEndian(0x01020304));
    EXPECT_TRUE(measuring.writeWordBigEndian(0x05060708));
    EXPECT_EQ(measuring.position(), 8u);
    EXPECT_TRUE(measuring.close());

    // A file closed after writing refuses further words instead of keeping them.
    const auto path = scratchFile("closed");
    ASSERT_TRUE(OutputFile::createEmpty(path.string()));
    OutputFile output;
    ASSERT_TRUE(output.openExisting(path.string()));
    ASSERT_TRUE(output.writeWordBigEndian(0xCAFEF00D));
    ASSERT_TRUE(output.close());
    EXPECT_FALSE(output.writeWordBigEndian(0x01020304));
    EXPECT_EQ(readFile(path), std::string("\xCA\xFE\xF0\x0D"));
    std::filesystem::remove(path);
}

} // namespace
} // namespace vortel
