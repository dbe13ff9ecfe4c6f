#pragma once
// Text files as the original DOS text mode saw them: a carriage return right
// before a line feed belongs to the line end, lines are read fgets-style with a
// character limit, and end of file is noticed only by a read that meets it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortel {

// True for a regular file we may read; a directory or device is "not found".
bool isReadableRegularFile(const std::string& path);

// Which file a path names, whatever the spelling or link that leads to it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> fileIdentity(const std::string& path);

enum class WholeFileRead { Read, CannotOpen, TooLarge, Failed };

// Every byte of a regular file of at most maxBytes, read at once into `bytes`.
WholeFileRead readWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

class TextReader {
public:
    TextReader() = default;
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    ~TextReader();

    // Opens a regular file for reading; false when it cannot be opened.
    bool open(const std::string& path);
    // Reads `bytes` as the contents of a file, by the same rules; they must
    // stay in place until the reader is closed or opened again.
    void openBytes(std::string_view bytes);
    void close();
    bool isOpen() const { return open_; }

    // Reads up to maxChars characters of one line. A line end met before the
    // limit is consumed and not stored; a line end right after maxChars
    // characters stays for the next read (so the rest of a long line comes back
    // as a line of its own). A read that meets the end of the file before any
    // character yields an empty line and sets atEnd(). A NUL byte ends the
    // line's text, as it did for the original C strings.
    void readLine(std::string& line, std::size_t maxChars);

    // The same line as readLine, as a view into the read buffer when the whole
    // line and its end lie there (no copy), else read into `scratch`. The view
    // holds until the next read.
    std::string_view readLineView(std::string& scratch, std::size_t maxChars);

    // Bytes of the file consumed so far: where the next read starts.
    std::uint64_t position() const { return fileOffset_ - (bufferLen_ - bufferPos_); }
    // Up to maxBytes raw bytes from the current position, as a view into the
    // read buffer that holds until the next read; empty only at the end of the
    // file. Lets a caller copy a stretch it knows as a block, line ends and all.
    std::string_view readBytesView(std::size_t maxBytes);

    // Set once a read has met the end of the file (feof semantics).
    bool atEnd() const { return atEnd_; }
    // Set when the end was a read error rather than the end of the file, so a
    // file that cannot be read does not pass for a short one.
    bool failed() const { return failed_; }

private:
    int nextByte();   // -1 at end of file; "\r\n" comes back as '\n'
    int peekRawByte();
    bool refill();

    std::FILE* file_ = nullptr;
    // Never zeroed, and no larger than the file needs: an include tree opens
    // thousands of small files, each of which would otherwise fault in and
    // clear a whole buffer.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
    const char* data_ = nullptr;  // the buffer, or the bytes given to openBytes
    bool open_ = false;
    std::size_t bufferPos_ = 0;
    std::size_t bufferLen_ = 0;
    std::uint64_t fileOffset_ = 0;  // bytes read from the file into the buffer
    bool atEnd_ = false;
    bool failed_ = false;
    bool pendingNewline_ = false;
};

// Buffered text output; every line end is "\n". Failures are remembered and
// reported by close(); nothing reaches the file before a buffer fills or close().
class TextWriter {
public:
    TextWriter() = default;
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    ~TextWriter();

    bool create(const std::string& path);   // create or truncate
    // As create, but only a regular file at the name itself: a symbolic link
    // (never followed, dangling or not), a directory, a pipe or a device there
    // is refused, so a work file in a shared directory cannot be turned into
    // a write to someone else's file.
    bool createWorkFile(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Inline while the text fits the buffer: the sweeps write several pieces a line.
    void write(std::string_view text) {
        if (file_ != nullptr && text.size() <= WRITE_BUFFER_SIZE - pendingSize_) {
            std::memcpy(pending_.get() + pendingSize_, text.data(), text.size());
            pendingSize_ += text.size();
        } else {
            writeThrough(text);
        }
    }
    void writeLine(std::string_view text) {
        if (file_ != nullptr && text.size() < WRITE_BUFFER_SIZE - pendingSize_) {
            std::memcpy(pending_.get() + pendingSize_, text.data(), text.size());
            pendingSize_ += text.size();
            pending_[pendingSize_++] = '\n';
        } else {
            write(text);
            write("\n");
        }
    }
    bool close();   // false when any write or the close failed
    bool failed() const { return failed_; }

private:
    static constexpr std::size_t WRITE_BUFFER_SIZE = 1 << 18;

    void flushPending();
    void writeThrough(std::string_view text);  // flushes first; the rare path

    std::FILE* file_ = nullptr;
    // Written in large blocks, not one call per line.
    std::unique_ptr<char[]> pending_;
    std::size_t pendingSize_ = 0;
    bool failed_ = false;
};

}  // namespace vortel
