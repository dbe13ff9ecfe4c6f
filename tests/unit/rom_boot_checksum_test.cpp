/*
 * Tests the boot checksum over the 0x100000 bytes that follow a 0x1000-byte boot area, checking
 * each result against the reference functions in rom_test_support.h. Images are fed either through
 * a real temporary FILE* via checksumOf or through PiecewiseInput, an in-memory ChecksumInput that
 * hands out data in limited pieces and records how it was read. The cases cover file sizes that
 * fall short of the range, pass it or lie about it, partial words, byte order and reads that split
 * words. ChecksumState, storeBootChecksum and updateBootChecksum are also checked: the word step
 * alone, byte placement, and the write-back at offset 0x10.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "rom/boot_checksum.h"
#include "rom_test_support.h"

namespace vortel {
namespace {

using test::Bytes;
using test::ReferenceChecksum;

// The 0x1000-byte boot area plus the 0x100000-byte checksummed range, so an image of this size
// ends exactly where the range ends.
constexpr std::size_t RANGE_END = 0x101000;

// Holds the bytes in an anonymous temporary file that is closed on destruction; copying is deleted
// so the FILE* is closed once.
struct TempFile {
    std::FILE* file = std::tmpfile();
    explicit TempFile(const Bytes& bytes) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        // The C library requires a flush (or seek) before a stream that was just written is read,
        // so the data is readable by the checksum code.
        std::fflush(file);
    }
    ~TempFile() { std::fclose(file); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};

// Takes the size separately from the data so tests can claim sizes the file does not have, such as
// -7.
BootChecksum checksumOf(const Bytes& image, std::int64_t fileSize,
                        ByteOrder order = ByteOrder::native) {
    TempFile temp(image);
    std::array<std::uint8_t, CHECKSUM_CHUNK> buffer;
    buffer.fill(0xA5);  // stale bytes must never be taken for the zero tail
    return computeBootChecksum(temp.file, fileSize, order, buffer);
}

// Uses the image's real length as its file size.
BootChecksum checksumOf(const Bytes& image, ByteOrder order = ByteOrder::native) {
    return checksumOf(image, static_cast<std::int64_t>(image.size()), order);
}

// The first 0x1000 bytes (the boot area) get headerByte and the rest get rangeByte; below 0x1000
// bytes the whole image is headerByte. For example, filled(2000, 0xFF, 0xFF) is 2000 bytes of
// 0xFF.
Bytes filled(std::size_t size, std::uint8_t headerByte, std::uint8_t rangeByte) {
    Bytes bytes(size, rangeByte);
    std::fill_n(bytes.begin(), std::min<std::size_t>(size, 0x1000), headerByte);
    return bytes;
}

// Serves an image from memory in pieces of at most `pieceLimit` bytes per read.
class PiecewiseInput : public ChecksumInput {
public:
    PiecewiseInput(Bytes data, std::size_t pieceLimit)
        : data_(std::move(data)), pieceLimit_(pieceLimit) {}
    // Only records the offset; a position past the data is allowed, and read then returns 0.
    void seekTo(std::uint64_t offset) override {
        position_ = offset;
        seekTarget_ = offset;
    }
    std::size_t read(std::uint8_t* destination, std::size_t count) override {
        largestRequest_ = std::max(largestRequest_, count);
        // Zero when the position is at or past the end, so nothing is copied from outside the
        // data.
        const std::size_t left = position_ < data_.size() ? data_.size() - position_ : 0;
        // Each read is capped by the request, the piece limit and what remains. With a limit of
        // 10, a CHECKSUM_CHUNK request yields 10 bytes, so the caller must keep reading to fill
        // the chunk.
        const std::size_t n = std::min({count, pieceLimit_, left});
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(position_), n, destination);
        position_ += n;
        delivered_ += n;
        return n;
    }
    // These counters are public so a test can inspect how the input was read after the run.
    std::uint64_t seekTarget_ = 0;
    std::size_t largestRequest_ = 0;
    std::size_t delivered_ = 0;

private:
    Bytes data_;
    std::size_t pieceLimit_;
    std::uint64_t position_ = 0;
};

// Checks both checksum words and the shortRead flag; the label identifies the failing case.
void expectChecksum(const BootChecksum& actual, ReferenceChecksum expected, bool shortRead,
                    const std::string& label) {
    EXPECT_EQ(actual.crc1, expected.crc1) << label;
    EXPECT_EQ(actual.crc2, expected.crc2) << label;
    EXPECT_EQ(actual.shortRead, shortRead) << label;
}

// All-zero words leave t6, t4 and t3 at 0xF8CA4DDC, so crc1 of a zero range is that start value.
// The empty, negative-size, 2000-byte and boot-area-only files must give the same pair as a zero
// range: absent range data counts as zeros, and 0xFF header bytes never enter the sum.
TEST(BootChecksum, KnownVectorsForZeroAndFilledRanges) {
    const ReferenceChecksum zero{0xF8CA4DDC, 0x303A4DDC};
    const ReferenceChecksum ones{0xF8C24DDC, 0xC1544DDC};
    struct Case {
        const char* label;
        Bytes image;
        std::int64_t fileSize;
        ReferenceChecksum expected;
    };
    const Case cases[] = {
        {"empty file", {}, 0, zero},
        {"size below zero", {}, -7, zero},
        {"2000 bytes", filled(2000, 0xFF, 0xFF), 2000, zero},
        {"exactly the boot area", filled(0x1000, 0xFF, 0xFF), 0x1000, zero},
        {"zero range", filled(RANGE_END, 0xFF, 0x00), RANGE_END, zero},
        {"range of 0xFF", filled(RANGE_END, 0x00, 0xFF), RANGE_END, ones},
    };
    // None of these is a short read, because a file that is simply small is not one.
    for (const Case& c : cases)
        expectChecksum(checksumOf(c.image, c.fileSize), c.expected, false, c.label);
}

// The reference fills bytes past the image with zeros. Matching it therefore shows the code adds a
// zero tail after data that ends inside the range. For example, 1000000 - 0x1000 = 995904 bytes,
// which is 248976 whole words.
TEST(BootChecksum, MatchesWholeImageReference) {
    struct Case {
        const char* label;
        std::size_t size;
    };
    const Case cases[] = {
        {"whole range", RANGE_END},
        {"ends mid-range on a word", 1000000},
        {"ends on a chunk boundary", 0x1000 + 3 * CHECKSUM_CHUNK},
        {"one word of data", 0x1004},
        {"longer than the range", 2000000},
    };
    for (const Case& c : cases) {
        // Seeding with the size gives each case different data.
        const Bytes image = test::patternBytes(c.size, static_cast<std::uint32_t>(c.size));
        expectChecksum(checksumOf(image), test::referenceChecksum(image), false, c.label);
    }
}

TEST(BootChecksum, DataEndingInsideRangeEqualsZeroExtendedImage) {
    Bytes image = test::patternBytes(1000000, 3);
    const BootChecksum shortImage = checksumOf(image);
    // Pads with zeros up to the end of the range, so both images describe the same words.
    image.resize(RANGE_END, 0);
    const BootChecksum fullImage = checksumOf(image);
    EXPECT_EQ(shortImage.crc1, fullImage.crc1);
    EXPECT_EQ(shortImage.crc2, fullImage.crc2);
    EXPECT_FALSE(shortImage.shortRead);
}

// Changing or lengthening anything after 0x101000 must leave the pair unchanged.
TEST(BootChecksum, BytesBeyondRangeDoNotMatter) {
    Bytes image = test::patternBytes(RANGE_END + 5000, 11);
    const BootChecksum before = checksumOf(image);
    std::fill(image.begin() + RANGE_END, image.end(), 0x5A);
    image.push_back(1);  // a partial word past the range is never read
    const BootChecksum after = checksumOf(image);
    EXPECT_EQ(before.crc1, after.crc1);
    EXPECT_EQ(before.crc2, after.crc2);
    EXPECT_FALSE(after.shortRead);
}

TEST(BootChecksum, PartialLastWordStopsWithShortRead) {
    // Only the words fed before the incomplete chunk count; no zero tail follows.
    struct Case {
        const char* label;
        std::size_t size;
        std::size_t wordsFed;
    };
    // With 0x1000 + 5 bytes, one whole word and one stray byte make an incomplete first chunk, so
    // no word is fed. With a chunk and six bytes, only the first chunk's CHECKSUM_CHUNK / 4 words
    // count.
    const Case cases[] = {
        {"five bytes of data", 0x1000 + 5, 0},
        {"a chunk and six bytes", 0x1000 + CHECKSUM_CHUNK + 6, CHECKSUM_CHUNK / 4},
    };
    for (const Case& c : cases) {
        const Bytes image = test::patternBytes(c.size, 5);
        // The expected pair is over the fed words alone, with no zero tail.
        const auto fed = test::referenceOverWords(test::imageWords(image, c.wordsFed));
        expectChecksum(checksumOf(image), fed, true, c.label);
    }
}

// pairSwapped exchanges each pair of bytes. Reading that layout with ByteOrder::swapped must
// recover the native words and so give the native reference pair, while reading it as native must
// not.
TEST(BootChecksum, SwappedLayoutReadWithItsOrderGivesSameWords) {
    const Bytes native = test::patternBytes(RANGE_END, 17);
    const Bytes swapped = test::pairSwapped(native);
    const BootChecksum fromNative = checksumOf(native, ByteOrder::native);
    const BootChecksum fromSwapped = checksumOf(swapped, ByteOrder::swapped);
    expectChecksum(fromNative, test::referenceChecksum(native), false, "native");
    expectChecksum(fromSwapped, test::referenceChecksum(native), false, "swapped");
    const BootChecksum misread = checksumOf(swapped, ByteOrder::native);
    EXPECT_NE(misread.crc1, fromNative.crc1);
}

// Piece sizes such as 4093 and 10 are not multiples of 4, so reads end mid-word and must be topped
// up. Although the image is 1500000 bytes, delivered_ must be exactly 0x100000: the input is
// seeked once to 0x1000 and read only to the end of the range, and no request may exceed one
// chunk.
TEST(BootChecksum, TopUpReadCompletesWordsSplitAcrossReads) {
    const Bytes image = test::patternBytes(1500000, 23);
    for (std::size_t piece : {4093u, 32767u, 10u}) {
        PiecewiseInput input(image, piece);
        std::array<std::uint8_t, CHECKSUM_CHUNK> buffer{};
        const BootChecksum result = computeBootChecksum(
            input, static_cast<std::int64_t>(image.size()), ByteOrder::native, buffer);
        expectChecksum(result, test::referenceChecksum(image), false, std::to_string(piece));
        EXPECT_EQ(input.seekTarget_, 0x1000u);
        EXPECT_LE(input.largestRequest_, CHECKSUM_CHUNK);
        EXPECT_EQ(input.delivered_, 0x100000u) << "read past the range";
    }
}

// The size argument claims RANGE_END, but only 40000 range bytes exist. The expected pair covers
// exactly those 10000 words, with shortRead set and no zero tail.
TEST(BootChecksum, FileThatShrankSetsShortRead) {
    // The size promises the whole range, but the data stops after 40,000 bytes of it.
    const Bytes image = test::patternBytes(0x1000 + 40000, 29);
    PiecewiseInput input(image, CHECKSUM_CHUNK);
    std::array<std::uint8_t, CHECKSUM_CHUNK> buffer{};
    const BootChecksum result = computeBootChecksum(input, RANGE_END, ByteOrder::native, buffer);
    const auto fed = test::referenceOverWords(test::imageWords(image, 10000));
    expectChecksum(result, fed, true, "shrunk");
}

// Each sequence drives a single branch or overflow of the word step. finish is called twice, and
// both calls must give the reference pair.
TEST(ChecksumState, WordStepEdgesMatchReference) {
    const std::vector<std::vector<std::uint32_t>> sequences = {
        {0xF8CA4DDC},              // equal to t2: the second branch
        {0x00000020, 0x12345660},  // low five bits zero: no rotation
        {0xFFFFFFFF, 0xFFFFFFFF},  // t6 overflows twice
        {0x00000001, 0x80000000, 0x0000001F},
    };
    for (const auto& words : sequences) {
        ChecksumState state;
        for (std::uint32_t w : words) state.feedWord(w);
        const ReferenceChecksum expected = test::referenceOverWords(words);
        EXPECT_EQ(state.finish().crc1, expected.crc1) << words.front();
        EXPECT_EQ(state.finish().crc2, expected.crc2) << words.front();
    }
}

// Native order lays out crc1 and then crc2 most significant byte first; swapped order exchanges
// each byte pair of that layout.
TEST(StoreBootChecksum, PlacesBytesByOrder) {
    BootChecksum checksum;
    checksum.crc1 = 0x11223344;
    checksum.crc2 = 0x55667788;
    const std::array<std::uint8_t, 8> native = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    const std::array<std::uint8_t, 8> swapped = {0x22, 0x11, 0x44, 0x33, 0x66, 0x55, 0x88, 0x77};
    EXPECT_EQ(storeBootChecksum(checksum, ByteOrder::native), native);
    EXPECT_EQ(storeBootChecksum(checksum, ByteOrder::swapped), swapped);
}

// On a 0x200000-byte image, the pair must be written big-endian at 0x10 to 0x17, with nothing
// printed, leaving the stream at 0x18.
TEST(UpdateBootChecksum, WritesNativeWordsAtOffset16) {
    Bytes image = test::patternBytes(0x200000, 31);
    TempFile temp(image);
    std::ostringstream console;
    EXPECT_EQ(updateBootChecksum(temp.file, console), UpdateResult::Written);
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(std::ftell(temp.file), 0x18);

    const auto expected = test::bigEndianPair(test::referenceChecksum(image));
    std::array<std::uint8_t, 8> stored{};
    std::fseek(temp.file, 0x10, SEEK_SET);
    ASSERT_EQ(std::fread(stored.data(), 1, 8, temp.file), 8u);
    EXPECT_EQ(stored, expected);
}

// The ScratchDirectory makes the relative name "image" land inside it. A stream opened with "rb"
// cannot be written, so the update must report WriteFailed.
TEST(UpdateBootChecksum, ReportsFailedWrite) {
    test::ScratchDirectory scratch;
    test::writeBytes("image", test::patternBytes(0x2000, 37));
    std::FILE* readOnly = std::fopen("image", "rb");
    ASSERT_NE(readOnly, nullptr);
    std::ostringstream console;
    EXPECT_EQ(updateBootChecksum(readOnly, console), UpdateResult::WriteFailed);
    std::fclose(readOnly);
}

}  // namespace
}  // namespace vortel
