#pragma once
// Shared by the boot checksum, ROM image and checksum tool tests: a reference
// checksum over a whole image held in memory, generated images and scratch
// directories.

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vortel::test {

using Bytes = std::vector<std::uint8_t>;

struct ReferenceChecksum {
    std::uint32_t crc1;
    std::uint32_t crc2;
};

// The checksum written straight from its description, over a list of words.
inline ReferenceChecksum referenceOverWords(const std::vector<std::uint32_t>& words) {
    std::uint32_t t1 = 0xF8CA4DDC, t2 = t1, t3 = t1, t4 = t1, t5 = t1, t6 = t1;
    for (std::uint32_t d : words) {
        const std::uint32_t sum = t6 + d;
        if (sum < t6) t4 = t4 + 1;
        t6 = sum;
        t3 = t3 ^ d;
        const unsigned shift = d & 31;
        const std::uint32_t r = shift == 0 ? d : (d << shift) | (d >> (32 - shift));
        t5 = t5 + r;
        if (d < t2)
            t2 = t2 ^ r;
        else
            t2 = t2 ^ (t6 ^ d);
        t1 = t1 + (d ^ t5);
    }
    return {t6 ^ t4 ^ t3, t5 ^ t2 ^ t1};
}

// Words of `image` from offset 0x1000 on, `count` of them; byte k of a word
// comes from k XOR swap. Bytes past the image's end are zero.
inline std::vector<std::uint32_t> imageWords(const Bytes& image, std::size_t count,
                                             unsigned swap = 0) {
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t word = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const std::size_t at = 0x1000 + i * 4 + (k ^ swap);
            word = (word << 8) | (at < image.size() ? image[at] : 0u);
        }
        words.push_back(word);
    }
    return words;
}

// The whole range of an image whose data ends on a word boundary (or beyond the range).
inline ReferenceChecksum referenceChecksum(const Bytes& image, unsigned swap = 0) {
    return referenceOverWords(imageWords(image, 0x100000 / 4, swap));
}

// Deterministic bytes that look like nothing in particular.
inline Bytes patternBytes(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    std::uint32_t x = seed;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

inline Bytes pairSwapped(Bytes bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

inline std::array<std::uint8_t, 8> bigEndianPair(ReferenceChecksum c) {
    return {static_cast<std::uint8_t>(c.crc1 >> 24), static_cast<std::uint8_t>(c.crc1 >> 16),
            static_cast<std::uint8_t>(c.crc1 >> 8),  static_cast<std::uint8_t>(c.crc1),
            static_cast<std::uint8_t>(c.crc2 >> 24), static_cast<std::uint8_t>(c.crc2 >> 16),
            static_cast<std::uint8_t>(c.crc2 >> 8),  static_cast<std::uint8_t>(c.crc2)};
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory that is also the current directory while it lives.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "romtest-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Makes writes beyond `bytes` fail as on a full medium, for as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace vortel::test
