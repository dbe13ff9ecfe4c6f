/*
 * Rebuilds the picture the video interface was showing from a finished run's VI registers and
 * RDRAM, and encodes it as a PNG. framebufferPicture reads the pixel size, width, visible lines
 * and framebuffer origin from the VI registers and converts each pixel to 8-bit RGB. encodePng
 * then wraps those rows in IHDR, IDAT and IEND chunks, and writePng saves the result.
 */
#include "picture.h"

#include <zlib.h>

#include <fstream>
#include <string_view>

namespace vortel::emulator {

namespace {

constexpr std::uint32_t PIXEL_TYPE_16 = 2;
constexpr std::uint32_t PIXEL_TYPE_32 = 3;

// 5-bit channel to 8 bits, spreading the top bits into the bottom ones.
std::uint8_t widen5(unsigned value) {
    // 31 gives 248 | 7 = 255 and 0 gives 0, so full and empty channels stay full and empty; 16
    // gives 132.
    return static_cast<std::uint8_t>(value << 3 | value >> 2);
}

unsigned visibleLines(const RunResult& run) {
    const std::uint32_t vStart = run.vi[VI_V_START];
    const std::uint32_t first = (vStart >> 16) & 0x3FF;
    const std::uint32_t last = vStart & 0x3FF;
    const std::uint32_t yScale = run.vi[VI_Y_SCALE] & 0xFFF;
    // An empty or reversed range gives no lines instead of an unsigned wrap-around.
    if (last <= first)
        return 0;
    // Half-lines of the screen, scaled by the framebuffer lines per screen line (2.10 fixed point).
    return (last - first) / 2 * yScale / 1024;
}

void appendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(word >> shift));
}

void appendChunk(std::vector<std::uint8_t>& out, std::string_view type,
                 const std::vector<std::uint8_t>& data) {
    appendWord(out, static_cast<std::uint32_t>(data.size()));
    // The chunk's length counts only its data, while its CRC, taken from typeAt, covers both the
    // type and the data.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    appendWord(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::optional<Picture> framebufferPicture(const RunResult& run) {
    const std::uint32_t type = run.vi[VI_CONTROL] & 3;
    Picture picture;
    picture.width = run.vi[VI_WIDTH] & 0xFFF;
    picture.height = visibleLines(run);
    // Pixel types 0 and 1, and a zero width or height, give no picture.
    if ((type != PIXEL_TYPE_16 && type != PIXEL_TYPE_32) || picture.width == 0 ||
        picture.height == 0)
        return std::nullopt;
    const std::uint32_t origin = run.vi[VI_ORIGIN] & 0xFFFFFF;
    const std::uint32_t pixelBytes = type == PIXEL_TYPE_16 ? 2 : 4;
    // The whole framebuffer must lie in RDRAM, since every pixel below is read without further
    // bounds checks. The width also serves as the number of pixels from one line to the next.
    if (origin + picture.width * picture.height * pixelBytes > RDRAM_BYTES)
        return std::nullopt;
    picture.rgb.reserve(std::size_t{picture.width} * picture.height * 3);
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            const std::uint32_t at = origin + (y * picture.width + x) * pixelBytes;
            if (type == PIXEL_TYPE_16) {
                // Red, green and blue sit in bits 11-15, 6-10 and 1-5. The alpha bit 0 is dropped,
                // as is the low alpha byte of a 32-bit pixel.
                const unsigned pixel = run.halfAt(at); // RGBA 5:5:5:1
                picture.rgb.push_back(widen5(pixel >> 11 & 31));
                picture.rgb.push_back(widen5(pixel >> 6 & 31));
                picture.rgb.push_back(widen5(pixel >> 1 & 31));
            } else {
                const std::uint32_t pixel = run.wordAt(at); // RGBA 8:8:8:8
                picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 24));
                picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
                picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
            }
        }
    }
    return picture;
}

std::vector<std::uint8_t> encodePng(const Picture& picture) {
    static constexpr std::uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> out(std::begin(SIGNATURE), std::end(SIGNATURE));

    std::vector<std::uint8_t> header;
    appendWord(header, picture.width);
    appendWord(header, picture.height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter, no interlace
    appendChunk(out, "IHDR", header);

    // Every row starts with filter type 0 (none).
    const std::size_t rowBytes = std::size_t{picture.width} * 3;
    std::vector<std::uint8_t> rows;
    rows.reserve((rowBytes + 1) * picture.height);
    // rgb must hold width * height * 3 bytes, as framebufferPicture makes it.
    for (unsigned y = 0; y < picture.height; ++y) {
        rows.push_back(0);
        const auto row = picture.rgb.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
        rows.insert(rows.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    // compressBound is the largest output compress2 may need, so the buffer is cut to packedSize
    // afterwards. The zlib stream that compress2 writes is the form IDAT holds.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // A failed compression returns an empty vector, which writePng takes as failure.
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", {});
    return out;
}

bool writePng(const std::string& path, const Picture& picture) {
    const std::vector<std::uint8_t> png = encodePng(picture);
    if (png.empty())
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // If the file could not be opened or written, the stream is failed and flush gives false.
    return static_cast<bool>(file.flush());
}

} // namespace vortel::emulator
