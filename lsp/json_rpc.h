#pragma once
// The base protocol: messages framed by a "Content-Length" header over a byte
// stream, read and written whole.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/language_features.h"

namespace vortel::lsp {

// Where the framed bytes come from; read() returns 0 only at the end.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
};

// A file descriptor that stop() ends from another thread, so that a reader
// blocked on an idle editor can be joined.
class FdByteSource : public ByteSource {
public:
    explicit FdByteSource(int fd);
    ~FdByteSource() override;
    FdByteSource(const FdByteSource&) = delete;
    FdByteSource& operator=(const FdByteSource&) = delete;
    std::size_t read(char* buffer, std::size_t capacity) override;
    void stop();

private:
    int fd_;
    int stopPipe_[2] = {-1, -1};
};

// Bytes held in memory, handed out at most `chunk` at a time.
class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(std::string bytes, std::size_t chunk = SIZE_MAX)
        : bytes_(std::move(bytes)), chunk_(chunk == 0 ? 1 : chunk) {}
    std::size_t read(char* buffer, std::size_t capacity) override;

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

constexpr std::size_t DEFAULT_MAX_MESSAGE_BYTES = std::size_t{64} << 20;

struct Frame {
    enum class Kind { Message, BadHeader, End };
    Kind kind = Kind::End;
    std::string body;     // Message: the content
    std::string problem;  // BadHeader, or End in the middle of a message
};

// Splits the stream into message bodies. After a bad header it skips to the
// next "Content-Length:" so that one broken message costs only itself.
class FrameReader {
public:
    explicit FrameReader(ByteSource& source, std::size_t maxMessageBytes = DEFAULT_MAX_MESSAGE_BYTES)
        : source_(source), maxMessageBytes_(maxMessageBytes) {}
    Frame next();

private:
    bool fill();
    bool readLine(std::string& line, bool& tooLong);
    bool skipToHeader();
    std::string readBody(std::size_t length, bool& complete);

    ByteSource& source_;
    std::size_t maxMessageBytes_;
    std::vector<char> chunk_;  // what one read brings
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;
    bool resync_ = false;
};

// The header and body of one message.
std::string frameMessage(std::string_view body);

// Where whole messages go; may be called from several threads.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void send(const Json& message) = 0;
};

// Writes framed messages to a file descriptor; once a write fails (the editor
// went away) the rest are dropped.
class FdMessageSink : public MessageSink {
public:
    explicit FdMessageSink(int fd) : fd_(fd) {}
    void send(const Json& message) override;
    bool failed() const;

private:
    mutable std::mutex mutex_;
    int fd_;
    bool failed_ = false;
};

// Lines for the server's log (stderr), whole lines from any thread.
class Log {
public:
    explicit Log(int fd) : fd_(fd) {}
    void write(std::string_view line);

private:
    std::mutex mutex_;
    int fd_;
};

}  // namespace vortel::lsp
