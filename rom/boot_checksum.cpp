/*
 * Computes the N64 boot checksum over 1 MiB of a ROM image from offset 0x1000 and writes its two
 * words into the header. computeBootChecksum pulls the range through a ChecksumInput in 32 KiB
 * chunks. It assembles each four bytes into a word by the chosen byte order and feeds it to
 * ChecksumState, whose six accumulators yield both words. Bytes past the file's end count as
 * zeros.
 */
#include "rom/boot_checksum.h"

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

namespace vortel {

void FileChecksumInput::seekTo(std::uint64_t offset) {
    // A failed seek is kept so that every later read delivers nothing.
    seekFailed_ = ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0;
}

std::size_t FileChecksumInput::read(std::uint8_t* destination, std::size_t count) {
    // Bytes from the wrong place would give a checksum that looks right.
    if (seekFailed_) return 0;
    return std::fread(destination, 1, count, file_);
}

void ChecksumState::feedWord(std::uint32_t d) {
    // t4_ counts carries out of t6_; the sum wraps exactly when it comes out smaller than t6_.
    if (t6_ + d < t6_) ++t4_;
    t6_ += d;
    t3_ ^= d;
    // Rotates left by the word's own low five bits, 0 to 31.
    const std::uint32_t r = std::rotl(d, static_cast<int>(d & 31));
    t5_ += r;
    if (d < t2_)
        t2_ ^= r;
    else
        t2_ ^= t6_ ^ d;
    t1_ += d ^ t5_;
}

BootChecksum ChecksumState::finish() const {
    BootChecksum result;
    result.crc1 = t6_ ^ t4_ ^ t3_;
    result.crc2 = t5_ ^ t2_ ^ t1_;
    return result;
}

std::uint32_t wordAt(const std::uint8_t* bytes, ByteOrder order) {
    const unsigned flip = static_cast<unsigned>(order);
    std::uint32_t word = 0;
    // Byte k is taken from index k XOR flip. With the swapped order, bytes 11 22 33 44 give
    // 0x22114433; with the native order they give 0x11223344.
    for (unsigned k = 0; k < 4; ++k) word = word << 8 | bytes[k ^ flip];
    return word;
}

namespace {

// One chunk from the file, topped up to a whole word when a read stops mid-word.
std::size_t readChunk(ChecksumInput& input, ChecksumBuffer buffer, std::size_t want) {
    std::size_t n = input.read(buffer.data(), want);
    // One more read fetches the missing bytes of a word. If that also falls short, the caller
    // stops with a short read.
    if (n % 4 != 0) n += input.read(buffer.data() + n, 4 - n % 4);
    return n;
}

}  // namespace

BootChecksum computeBootChecksum(ChecksumInput& input, std::int64_t fileSize, ByteOrder order,
                                 ChecksumBuffer buffer) {
    ChecksumState state;
    bool shortRead = false;
    std::int64_t fileLeft = fileSize - static_cast<std::int64_t>(CHECKSUM_START);
    std::size_t rangeLeft = CHECKSUM_LENGTH;
    input.seekTo(CHECKSUM_START);
    // A file ending before offset 0x1000 has its whole range fed from a zeroed buffer.
    if (fileLeft <= 0) std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});

    for (;;) {
        const std::size_t want = std::min(rangeLeft, CHECKSUM_CHUNK);
        const bool fromFile = fileLeft > 0;
        // Past the file's end, no read is made and the zeroed buffer supplies `want` bytes.
        const std::size_t n = fromFile ? readChunk(input, buffer, want) : want;
        if (n == 0 || n % 4 != 0) {
            // Reading 0 bytes with none of the range left is the normal end. A read that stops
            // before the range does, or that cannot be completed to whole words, is short.
            shortRead = rangeLeft != 0 || n != 0;
            break;
        }
        for (std::size_t at = 0; at < n; at += 4) state.feedWord(wordAt(buffer.data() + at, order));
        rangeLeft -= n;
        // For a 0x1800-byte file, the first read gives 0x800 bytes and fileLeft reaches 0. The
        // remaining 0xFF800 bytes are zeros.
        if (fromFile) {
            fileLeft -= static_cast<std::int64_t>(n);
            // The rest of the range lies past the end of the file and counts as zero.
            if (fileLeft <= 0) std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
        }
    }
    BootChecksum result = state.finish();
    result.shortRead = shortRead;
    return result;
}

BootChecksum computeBootChecksum(std::FILE* file, std::int64_t fileSize, ByteOrder order,
                                 ChecksumBuffer buffer) {
    FileChecksumInput input(file);
    return computeBootChecksum(input, fileSize, order, buffer);
}

std::array<std::uint8_t, 8> storeBootChecksum(const BootChecksum& checksum, ByteOrder order) {
    const unsigned flip = static_cast<unsigned>(order);
    std::array<std::uint8_t, 8> bytes{};
    const std::uint32_t words[2] = {checksum.crc1, checksum.crc2};
    for (unsigned w = 0; w < 2; ++w)
        for (unsigned k = 0; k < 4; ++k)
            bytes[w * 4 + (k ^ flip)] = static_cast<std::uint8_t>(words[w] >> (24 - 8 * k));
    return bytes;
}

UpdateResult updateBootChecksum(std::FILE* file, std::ostream& console) {
    // The size comes from seeking to the end; the checksum then seeks to its own range.
    if (::fseeko(file, 0, SEEK_END) != 0) return UpdateResult::WriteFailed;
    const off_t fileSize = ::ftello(file);
    if (fileSize < 0) return UpdateResult::WriteFailed;

    std::unique_ptr<std::uint8_t[]> storage(new (std::nothrow) std::uint8_t[CHECKSUM_CHUNK]);
    if (!storage) {
        console << "Out of memory.\n";
        return UpdateResult::OutOfMemory;
    }
    const BootChecksum checksum = computeBootChecksum(
        file, fileSize, ByteOrder::native, ChecksumBuffer(storage.get(), CHECKSUM_CHUNK));
    if (checksum.shortRead) console << "WARNING: Short read, checksum may be incorrect.\n";
    storage.reset();

    // Both words form one eight-byte block, so the single write at CRC1_OFFSET also fills
    // CRC2_OFFSET four bytes later.
    const auto bytes = storeBootChecksum(checksum, ByteOrder::native);
    // A full disk often shows only when the buffered bytes are flushed.
    if (::fseeko(file, CRC1_OFFSET, SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fflush(file) != 0)
        return UpdateResult::WriteFailed;
    return UpdateResult::Written;
}

}  // namespace vortel
