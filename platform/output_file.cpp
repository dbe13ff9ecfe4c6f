/*
 * Buffers a pass's binary output in 256 KB and writes it to an existing file, or only counts it
 * (and optionally keeps a prefix) when writes are discarded. Any failure sets a flag that stays
 * set until the next open or discard, so later calls and close() still report it. While a file is
 * open, room_ equals the buffer size, which lets the inline word writer fill the buffer directly.
 * When no file is open, room_ is 0, so word writes fall back to write(), which counts or fails
 * them. flushedHandle() must come before outside seeks, and syncPosition() after them.
 */
#include "platform/output_file.h"

#include <algorithm>
#include <cstring>

#include "platform/text_file.h"

namespace vortel {

namespace {
constexpr std::size_t OUTPUT_BUFFER_SIZE = 1 << 18;
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::createEmpty(const std::string& path) {
    if (path.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    return std::fclose(file) == 0;
}

bool OutputFile::openExisting(const std::string& path) {
    // Flushes and closes any earlier file before the state is reset.
    close();
    failed_ = false;
    discarding_ = false;
    position_ = 0;
    pendingSize_ = 0;
    room_ = 0;
    if (!isReadableRegularFile(path)) return false;
    file_ = std::fopen(path.c_str(), "r+b");
    if (file_ == nullptr) return false;
    // The buffer is kept across reopenings.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(OUTPUT_BUFFER_SIZE);
    room_ = OUTPUT_BUFFER_SIZE;
    return true;
}

void OutputFile::discardWrites() {
    // close() sets room_ to 0, so writeWordBigEndian goes through write() and is counted.
    close();
    failed_ = false;
    position_ = 0;
    discarding_ = true;
    kept_ = nullptr;
}

void OutputFile::keepWrites(std::vector<std::uint8_t>& kept, std::size_t limit) {
    discardWrites();
    kept_ = &kept;
    keptLimit_ = limit;
}

void OutputFile::keep(const std::uint8_t* bytes, std::size_t size) {
    // Stops at the limit: with limit 10, 8 kept and 5 offered, only 2 are appended.
    if (kept_ == nullptr || kept_->size() >= keptLimit_) return;
    kept_->insert(kept_->end(), bytes, bytes + std::min(size, keptLimit_ - kept_->size()));
}

bool OutputFile::flushPending() {
    if (pendingSize_ == 0) return !failed_;
    if (std::fwrite(buffer_.get(), 1, pendingSize_, file_) != pendingSize_) failed_ = true;
    // Pending bytes are dropped even when the write failed; the flag holds the failure.
    pendingSize_ = 0;
    return !failed_;
}

void OutputFile::append(const std::uint8_t* bytes, std::size_t size) {
    std::memcpy(buffer_.get() + pendingSize_, bytes, size);
    pendingSize_ += size;
}

bool OutputFile::write(const void* data, std::size_t size) {
    // With no file, discard mode counts the bytes; otherwise the write fails.
    if (file_ == nullptr) {
        if (discarding_) {
            keep(static_cast<const std::uint8_t*>(data), size);
            position_ += size;
            return true;
        }
        failed_ = true;
        return false;
    }
    if (size == 0) return true;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    position_ += size;
    if (pendingSize_ + size <= OUTPUT_BUFFER_SIZE) {
        append(bytes, size);
        // Returns an earlier failure even though this append succeeded.
        return !failed_;
    }
    if (!flushPending()) return false;
    // After the flush, a write at least the buffer's size goes straight to the file.
    if (size >= OUTPUT_BUFFER_SIZE) {
        if (std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
        return !failed_;
    }
    // The buffer is empty now, and size is below its capacity, so this fits.
    append(bytes, size);
    return true;
}

bool OutputFile::writeWordSlowly(std::uint32_t word) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
        static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    return write(bytes, sizeof bytes);
}

bool OutputFile::writeRepeated(const std::uint8_t* pattern, std::size_t patternSize,
                               std::uint64_t count) {
    if (patternSize == 0 || count == 0) return true;
    if (file_ == nullptr && discarding_) {
        for (std::uint64_t i = 0; i < count && kept_ != nullptr && kept_->size() < keptLimit_; ++i)
            keep(pattern, patternSize);
        // The position advances by the full count even after the kept bytes reach their limit.
        position_ += patternSize * count;
        return true;
    }
    if (file_ == nullptr) return write(pattern, patternSize);
    // A pattern bigger than the buffer is written one copy at a time through write().
    if (patternSize > OUTPUT_BUFFER_SIZE) {
        for (; count > 0; --count)
            if (!write(pattern, patternSize)) return false;
        return true;
    }
    // Whole copies of the pattern go into the buffer, which is written as it fills.
    const std::uint64_t copiesPerChunk = OUTPUT_BUFFER_SIZE / patternSize;
    while (count > 0) {
        const std::uint64_t copies = std::min(count, copiesPerChunk);
        const std::size_t bytes = static_cast<std::size_t>(copies) * patternSize;
        // A flush empties the buffer, and a chunk never exceeds the buffer, so the copies below
        // always fit.
        if (pendingSize_ + bytes > OUTPUT_BUFFER_SIZE && !flushPending()) return false;
        std::uint8_t* at = buffer_.get() + pendingSize_;
        for (std::size_t offset = 0; offset < bytes; offset += patternSize)
            std::memcpy(at + offset, pattern, patternSize);
        pendingSize_ += bytes;
        position_ += bytes;
        count -= copies;
    }
    return !failed_;
}

std::FILE* OutputFile::flushedHandle() {
    if (file_ != nullptr) flushPending();
    // A failed fflush is kept in the sticky flag.
    if (file_ != nullptr && std::fflush(file_) != 0) failed_ = true;
    return file_;
}

void OutputFile::syncPosition() {
    if (file_ == nullptr) return;
    long at = std::ftell(file_);
    // If ftell fails, the old position is kept.
    if (at >= 0) position_ = static_cast<std::uint64_t>(at);
}

bool OutputFile::close() {
    if (file_ == nullptr) return !failed_;
    flushPending();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    // Closing sends word writes back through write(), which fails them.
    room_ = 0;
    return !failed_;
}

}  // namespace vortel
