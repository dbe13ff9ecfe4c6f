// The boot checksum's chunked reading over inputs that deliver bytes in
// pieces of fuzz-chosen sizes, with a claimed file size that may not match.
// When every promised byte arrives, the result must equal a plain word-by-word
// computation over the range with the missing tail counted as zero.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rom/boot_checksum.h"

namespace {

// An image held in memory; each read delivers at most the next piece size.
class PiecewiseInput final : public vortel::ChecksumInput {
public:
    PiecewiseInput(const std::vector<std::uint8_t>& image, std::vector<std::size_t> pieces)
        : image_(image), pieces_(std::move(pieces)) {}
    void seekTo(std::uint64_t offset) override { position_ = offset; }
    std::size_t read(std::uint8_t* destination, std::size_t count) override {
        std::size_t limit = count;
        if (!pieces_.empty()) {
            limit = std::min(limit, pieces_[next_ % pieces_.size()]);
            ++next_;
        }
        if (position_ >= image_.size()) return 0;
        const std::size_t n = std::min<std::uint64_t>(limit, image_.size() - position_);
        std::copy_n(image_.begin() + static_cast<std::ptrdiff_t>(position_), n, destination);
        position_ += n;
        return n;
    }

private:
    const std::vector<std::uint8_t>& image_;
    std::vector<std::size_t> pieces_;
    std::size_t next_ = 0;
    std::uint64_t position_ = 0;
};

vortel::BootChecksum reference(const std::vector<std::uint8_t>& image, vortel::ByteOrder order) {
    vortel::ChecksumState state;
    for (std::uint32_t offset = vortel::CHECKSUM_START; offset < vortel::CHECKSUM_END;
         offset += 4) {
        std::array<std::uint8_t, 4> bytes{};
        for (std::uint32_t k = 0; k < 4; ++k)
            if (offset + k < image.size()) bytes[k] = image[offset + k];
        state.feedWord(vortel::wordAt(bytes.data(), order));
    }
    return state.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const auto order = (data[0] & 1) ? vortel::ByteOrder::swapped : vortel::ByteOrder::native;
    // The image is the rest of the input, stretched by a fuzz-chosen run of a
    // repeated pattern so that sizes around and past the range are reached.
    const std::size_t stretch = (std::size_t{data[1]} << 8 | data[2]) * 17;
    std::vector<std::uint8_t> image(data + 4, data + size);
    image.reserve(image.size() + stretch);
    for (std::size_t i = 0; i < stretch; ++i) image.push_back(data[3] ^ static_cast<std::uint8_t>(i));

    std::vector<std::size_t> pieces;
    const bool piecewise = (data[0] & 2) != 0;
    if (piecewise) {
        for (std::size_t i = 4; i < std::min<std::size_t>(size, 12); ++i)
            pieces.push_back(data[i] == 0 ? 1 : std::size_t{data[i]} * 131);
    }
    // The size the caller claims: the truth, or something else.
    std::int64_t claimed = static_cast<std::int64_t>(image.size());
    if (data[0] & 4) claimed -= data[3];
    if (data[0] & 8) claimed += std::int64_t{data[3]} * 1000;

    PiecewiseInput input(image, pieces);
    std::array<std::uint8_t, vortel::CHECKSUM_CHUNK> buffer;
    buffer.fill(0xA5);
    const vortel::BootChecksum result =
        vortel::computeBootChecksum(input, claimed, order, buffer);

    // Every byte arrives as asked and the claimed size is true: no short read,
    // and the plain computation agrees.
    if (!piecewise && claimed == static_cast<std::int64_t>(image.size()) &&
        (image.size() <= vortel::CHECKSUM_START || image.size() >= vortel::CHECKSUM_END ||
         image.size() % 4 == 0)) {
        const vortel::BootChecksum expected = reference(image, order);
        if (result.shortRead || result.crc1 != expected.crc1 || result.crc2 != expected.crc2)
            std::abort();
    }
    // Storing puts each byte k of a word at k XOR order.
    const auto stored = vortel::storeBootChecksum(result, order);
    if (vortel::wordAt(stored.data(), order) != result.crc1 ||
        vortel::wordAt(stored.data() + 4, order) != result.crc2)
        std::abort();
    return 0;
}
