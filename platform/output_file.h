#pragma once
// The binary output of a pass: bytes are appended through a large buffer and
// every failure is remembered, so a full disk cannot pass for success.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vortel {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the file or truncates it to empty, then closes it.
    static bool createEmpty(const std::string& path);
    // Opens an existing file for reading and writing without truncating it.
    bool openExisting(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Counts what is written without keeping it: a pass run only to judge the
    // program (the linter) measures its size but writes no file.
    void discardWrites();
    // discardWrites that keeps the first `limit` bytes in `kept`, for a caller
    // that wants to see what a pass wrote.
    void keepWrites(std::vector<std::uint8_t>& kept, std::size_t limit);

    bool write(const void* data, std::size_t size);
    bool writeByte(std::uint8_t byte) { return write(&byte, 1); }
    // Inline while the word fits the buffer: instructions are written one word at a time.
    bool writeWordBigEndian(std::uint32_t word) {
        if (room_ - pendingSize_ < 4) return writeWordSlowly(word);
        std::uint8_t* at = buffer_.get() + pendingSize_;
        at[0] = static_cast<std::uint8_t>(word >> 24);
        at[1] = static_cast<std::uint8_t>(word >> 16);
        at[2] = static_cast<std::uint8_t>(word >> 8);
        at[3] = static_cast<std::uint8_t>(word);
        pendingSize_ += 4;
        position_ += 4;
        return !failed_;
    }
    // Appends `count` copies of `pattern` (patternSize bytes) without one call per item.
    bool writeRepeated(const std::uint8_t* pattern, std::size_t patternSize, std::uint64_t count);

    // Bytes from the start of the file to the write position.
    std::uint64_t position() const { return position_; }
    // The underlying stream, flushed, for the ROM finishing that seeks and reads.
    std::FILE* flushedHandle();
    // Re-reads the position after someone used flushedHandle() to move it.
    void syncPosition();

    bool failed() const { return failed_; }
    void markFailed() { failed_ = true; }
    // Closes the file; false when any write or the close itself failed.
    bool close();

private:
    bool flushPending();
    void append(const std::uint8_t* bytes, std::size_t size);  // within the buffer's room
    bool writeWordSlowly(std::uint32_t word);
    void keep(const std::uint8_t* bytes, std::size_t size);

    std::FILE* file_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;  // bytes not yet handed to the file
    std::size_t pendingSize_ = 0;
    std::size_t room_ = 0;  // the buffer's size while a file is open, else 0
    std::uint64_t position_ = 0;
    bool failed_ = false;
    bool discarding_ = false;
    std::vector<std::uint8_t>* kept_ = nullptr;
    std::size_t keptLimit_ = 0;
};

}  // namespace vortel
