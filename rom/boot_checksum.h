#pragma once
// The N64 boot checksum (CIC-NUS-6102 variant), shared by vortel and tarnwick.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <span>

namespace vortel {

constexpr std::uint32_t CHECKSUM_SEED = 0xF8CA4DDC;
constexpr std::uint32_t CHECKSUM_START = 0x1000;
constexpr std::uint32_t CHECKSUM_LENGTH = 0x100000;
constexpr std::uint32_t CHECKSUM_END = CHECKSUM_START + CHECKSUM_LENGTH;
constexpr std::size_t CHECKSUM_CHUNK = 0x8000;
constexpr std::uint32_t CRC1_OFFSET = 0x10;
constexpr std::uint32_t CRC2_OFFSET = 0x14;

// The value is the XOR applied to a byte's index within its word.
enum class ByteOrder : unsigned { native = 0, swapped = 1 };

struct BootChecksum {
    std::uint32_t crc1 = 0;
    std::uint32_t crc2 = 0;
    // Fewer bytes of the range arrived than the file's size promised.
    bool shortRead = false;
};

using ChecksumBuffer = std::span<std::uint8_t, CHECKSUM_CHUNK>;

// Where the checksum's bytes come from; lets the chunked reading run over a
// file or over anything that delivers bytes in pieces.
class ChecksumInput {
public:
    virtual ~ChecksumInput() = default;
    virtual void seekTo(std::uint64_t offset) = 0;
    // Bytes that arrived; 0 after a failure.
    virtual std::size_t read(std::uint8_t* destination, std::size_t count) = 0;
};

class FileChecksumInput : public ChecksumInput {
public:
    explicit FileChecksumInput(std::FILE* file) : file_(file) {}
    void seekTo(std::uint64_t offset) override;
    std::size_t read(std::uint8_t* destination, std::size_t count) override;

private:
    std::FILE* file_;
    bool seekFailed_ = false;
};

// The six accumulators and the per-word step, for callers that feed words themselves.
class ChecksumState {
public:
    void feedWord(std::uint32_t word);
    BootChecksum finish() const;

private:
    std::uint32_t t1_ = CHECKSUM_SEED, t2_ = CHECKSUM_SEED, t3_ = CHECKSUM_SEED;
    std::uint32_t t4_ = CHECKSUM_SEED, t5_ = CHECKSUM_SEED, t6_ = CHECKSUM_SEED;
};

// Word at `bytes` (four bytes) assembled by the byte-order rule.
std::uint32_t wordAt(const std::uint8_t* bytes, ByteOrder order);

// Reads the range through `buffer` in chunks; `fileSize` below 0x1000 means the
// whole range counts as zero bytes.
BootChecksum computeBootChecksum(ChecksumInput& input, std::int64_t fileSize, ByteOrder order,
                                 ChecksumBuffer buffer);
BootChecksum computeBootChecksum(std::FILE* file, std::int64_t fileSize, ByteOrder order,
                                 ChecksumBuffer buffer);

// CRC1 then CRC2, each byte k of a word placed at k XOR order.
std::array<std::uint8_t, 8> storeBootChecksum(const BootChecksum& checksum, ByteOrder order);

enum class UpdateResult { Written = 0, OutOfMemory = 1, WriteFailed = 2 };

// Computes the checksum of the whole file (native order) and writes it at 0x10.
// Prints "Out of memory." and the short-read warning on `console`; a write that
// fails (also when flushing) is returned as WriteFailed without a message.
UpdateResult updateBootChecksum(std::FILE* file, std::ostream& console);

}  // namespace vortel
