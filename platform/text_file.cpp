#include "platform/text_file.h"

#include <sys/stat.h>

#include <cstring>

namespace vortel {

namespace {
constexpr std::size_t READ_BUFFER_SIZE = 1 << 16;
}

bool isReadableRegularFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return false;
    return S_ISREG(info.st_mode);
}

TextReader::~TextReader() { close(); }

bool TextReader::open(const std::string& path) {
    close();
    if (!isReadableRegularFile(path)) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    buffer_.resize(READ_BUFFER_SIZE);
    bufferPos_ = bufferLen_ = 0;
    atEnd_ = false;
    pendingNewline_ = false;
    return true;
}

void TextReader::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

bool TextReader::refill() {
    if (file_ == nullptr) return false;
    bufferLen_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    bufferPos_ = 0;
    return bufferLen_ > 0;
}

int TextReader::peekRawByte() {
    if (bufferPos_ == bufferLen_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[bufferPos_]);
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
    if (file_ == nullptr) {
        atEnd_ = true;
        return;
    }
    std::size_t nulAt = std::string::npos;
    while (line.size() < maxChars) {
        int c = nextByte();
        if (c < 0) {
            atEnd_ = true;
            break;
        }
        if (c == '\n') break;
        if (c == 0 && nulAt == std::string::npos) nulAt = line.size();
        line.push_back(static_cast<char>(c));
    }
    if (nulAt != std::string::npos) line.resize(nulAt);
}

TextWriter::~TextWriter() { close(); }

bool TextWriter::create(const std::string& path) {
    close();
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, READ_BUFFER_SIZE);
    return file_ != nullptr;
}

void TextWriter::write(std::string_view text) {
    if (file_ == nullptr) {
        failed_ = true;
        return;
    }
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        failed_ = true;
}

void TextWriter::writeLine(std::string_view text) {
    write(text);
    write("\n");
}

bool TextWriter::close() {
    if (file_ == nullptr) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace vortel
