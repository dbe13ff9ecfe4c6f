#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vortel {

namespace {

constexpr std::size_t READ_BUFFER_SIZE = 1 << 18;
constexpr std::size_t READ_BUFFER_STEP = 1 << 12;

// The file's size as a stat saw it, rounded up to whole pages; a file that
// grows later is still read whole, in more refills.
std::size_t readBufferSizeFor(std::uint64_t fileSize) {
    if (fileSize >= READ_BUFFER_SIZE) return READ_BUFFER_SIZE;
    const auto size = static_cast<std::size_t>(fileSize);
    const std::size_t pages = (size + READ_BUFFER_STEP - 1) / READ_BUFFER_STEP;
    return std::max(READ_BUFFER_STEP, pages * READ_BUFFER_STEP);
}

// The size of a regular file we may read; none for a directory, device or
// missing file.
std::optional<std::uint64_t> regularFileSize(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// The first line end or NUL among `size` bytes, or null; eight bytes at a time.
// (x - ONES) & ~x & HIGHS marks the zero bytes of x, falsely only above a true
// one, so the lowest mark over v and v ^ NEWLINES is the first hit.
const char* findLineEndOrNul(const char* bytes, std::size_t size) {
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ull;
    constexpr std::uint64_t NEWLINES = ONES * '\n';
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time where the processor compares them in one step.
    const __m128i newlines = _mm_set1_epi8('\n');
    const __m128i zeros = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, newlines), _mm_cmpeq_epi8(v, zeros)));
        if (hits != 0) return bytes + i + std::countr_zero(static_cast<unsigned>(hits));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= size; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, bytes + i, 8);
            const std::uint64_t x = v ^ NEWLINES;
            const std::uint64_t found = ((v - ONES) & ~v & HIGHS) | ((x - ONES) & ~x & HIGHS);
            if (found != 0) return bytes + i + (std::countr_zero(found) >> 3);
        }
    }
    for (; i < size; ++i)
        if (bytes[i] == '\n' || bytes[i] == '\0') return bytes + i;
    return nullptr;
}

}  // namespace

bool isReadableRegularFile(const std::string& path) { return regularFileSize(path).has_value(); }

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

WholeFileRead readWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    const std::optional<std::uint64_t> fileSize = regularFileSize(path);
    if (!fileSize) return WholeFileRead::CannotOpen;
    if (*fileSize > maxBytes) return WholeFileRead::TooLarge;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return WholeFileRead::CannotOpen;
    // One byte over the size, so that the read meeting the end is usually the second.
    bytes.resize(static_cast<std::size_t>(*fileSize) + 1);
    std::size_t length = 0;
    WholeFileRead result = WholeFileRead::Read;
    for (;;) {
        if (length == bytes.size()) {
            // Grown since the stat.
            if (length > maxBytes) {
                result = WholeFileRead::TooLarge;
                break;
            }
            bytes.resize(std::min(2 * length, maxBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + length, bytes.size() - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result = WholeFileRead::Failed;
            break;
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(result == WholeFileRead::Read ? length : 0);
    return result;
}

TextReader::~TextReader() { close(); }

bool TextReader::open(const std::string& path) {
    close();
    const std::optional<std::uint64_t> fileSize = regularFileSize(path);
    if (!fileSize) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    // A reader opened again keeps a buffer that is large enough.
    if (const std::size_t wanted = readBufferSizeFor(*fileSize); bufferSize_ < wanted) {
        buffer_ = std::make_unique_for_overwrite<char[]>(wanted);
        bufferSize_ = wanted;
    }
    data_ = buffer_.get();
    open_ = true;
    bufferPos_ = bufferLen_ = 0;
    fileOffset_ = 0;
    atEnd_ = false;
    failed_ = false;
    pendingNewline_ = false;
    return true;
}

void TextReader::openBytes(std::string_view bytes) {
    close();
    data_ = bytes.data();
    bufferPos_ = 0;
    bufferLen_ = bytes.size();
    fileOffset_ = bytes.size();
    atEnd_ = false;
    failed_ = false;
    pendingNewline_ = false;
    open_ = true;
}

void TextReader::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    open_ = false;
}

bool TextReader::refill() {
    if (file_ == nullptr) return false;
    bufferLen_ = std::fread(buffer_.get(), 1, bufferSize_, file_);
    bufferPos_ = 0;
    fileOffset_ += bufferLen_;
    if (bufferLen_ == 0 && std::ferror(file_)) failed_ = true;
    return bufferLen_ > 0;
}

int TextReader::peekRawByte() {
    if (bufferPos_ == bufferLen_ && !refill()) return -1;
    return static_cast<unsigned char>(data_[bufferPos_]);
}

int TextReader::nextByte() {
    int c = peekRawByte();
    if (c < 0) return -1;
    ++bufferPos_;
    if (c == '\r' && peekRawByte() == '\n') {
        ++bufferPos_;
        return '\n';
    }
    return c;
}

void TextReader::readLine(std::string& line, std::size_t maxChars) {
    line.clear();
    if (!open_) {
        atEnd_ = true;
        return;
    }
    std::size_t nulAt = std::string::npos;
    while (line.size() < maxChars) {
        if (bufferPos_ == bufferLen_ && !refill()) {
            atEnd_ = true;
            break;
        }
        // Whole stretches up to the line end at once; only a carriage return
        // at the end of a stretch needs the byte after it, which may not be
        // buffered yet.
        const char* begin = data_ + bufferPos_;
        const std::size_t span = std::min(bufferLen_ - bufferPos_, maxChars - line.size());
        const char* newline = findLineEndOrNul(begin, span);
        while (newline != nullptr && *newline == '\0') {
            const auto offset = static_cast<std::size_t>(newline - begin);
            if (nulAt == std::string::npos) nulAt = line.size() + offset;
            newline = findLineEndOrNul(newline + 1, span - offset - 1);
        }
        if (newline != nullptr) {
            const char* stop = newline;
            if (stop != begin && stop[-1] == '\r') --stop;
            line.append(begin, stop);
            bufferPos_ += static_cast<std::size_t>(newline - begin) + 1;
            break;
        }
        std::size_t take = span;
        if (begin[span - 1] == '\r') --take;
        line.append(begin, take);
        bufferPos_ += take;
        if (take == span) continue;
        if (nextByte() == '\n') break;
        line.push_back('\r');
    }
    // A NUL ends the line's text, as it did for the original C strings.
    if (nulAt != std::string::npos) line.resize(nulAt);
}

std::string_view TextReader::readLineView(std::string& scratch, std::size_t maxChars) {
    if (open_ && bufferPos_ < bufferLen_) {
        const char* begin = data_ + bufferPos_;
        const std::size_t span = std::min(bufferLen_ - bufferPos_, maxChars);
        const char* end = findLineEndOrNul(begin, span);
        // A NUL, or a line that runs past the buffer or the limit, takes the long way.
        if (end != nullptr && *end == '\n') {
            bufferPos_ += static_cast<std::size_t>(end - begin) + 1;
            if (end != begin && end[-1] == '\r') --end;
            return std::string_view(begin, static_cast<std::size_t>(end - begin));
        }
    }
    readLine(scratch, maxChars);
    return scratch;
}

std::string_view TextReader::readBytesView(std::size_t maxBytes) {
    if (!open_ || maxBytes == 0) return {};
    if (bufferPos_ == bufferLen_ && !refill()) return {};
    const std::size_t take = std::min(maxBytes, bufferLen_ - bufferPos_);
    const char* begin = data_ + bufferPos_;
    bufferPos_ += take;
    return std::string_view(begin, take);
}

TextWriter::~TextWriter() { close(); }

bool TextWriter::create(const std::string& path) {
    close();
    failed_ = false;
    pendingSize_ = 0;
    if (!pending_) pending_ = std::make_unique<char[]>(WRITE_BUFFER_SIZE);
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
    return file_ != nullptr;
}

bool TextWriter::createWorkFile(const std::string& path) {
    close();
    // O_NONBLOCK keeps a pipe without a reader from holding the run; nothing is
    // truncated unless the name is a regular file of its own.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0666);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0 ||
        ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return false;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    failed_ = false;
    pendingSize_ = 0;
    if (!pending_) pending_ = std::make_unique<char[]>(WRITE_BUFFER_SIZE);
    file_ = file;
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return true;
}

void TextWriter::flushPending() {
    if (pendingSize_ == 0) return;
    if (std::fwrite(pending_.get(), 1, pendingSize_, file_) != pendingSize_) failed_ = true;
    pendingSize_ = 0;
}

void TextWriter::writeThrough(std::string_view text) {
    if (file_ == nullptr) {
        failed_ = true;
        return;
    }
    flushPending();
    if (text.size() > WRITE_BUFFER_SIZE) {
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
        return;
    }
    std::memcpy(pending_.get(), text.data(), text.size());
    pendingSize_ = text.size();
}

bool TextWriter::close() {
    if (file_ == nullptr) return !failed_;
    flushPending();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace vortel
