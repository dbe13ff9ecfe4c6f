/*
 * Frames and unframes base-protocol messages over file descriptors. FrameReader pulls bytes from a
 * ByteSource into buffer_, reads header lines up to the blank line, then takes a body of
 * Content-Length bytes. On a malformed header it returns BadHeader and sets resync_, so the next
 * call scans ahead for "content-length:". FdByteSource polls its descriptor together with a
 * self-pipe, so stop() from another thread wakes a blocked read, which then reports the end.
 * FdMessageSink and Log write under a mutex so messages and lines never interleave.
 */
#include "lsp/json_rpc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vortel::lsp {

namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;
// Real headers are a few dozen bytes; a longer line is not one.
constexpr std::size_t MAX_HEADER_LINE = 1024;
constexpr std::size_t MAX_HEADER_BLOCK = 8 * 1024;
// Lower case, because skipToHeader's comparison folds only the buffer's side.
constexpr std::string_view LENGTH_HEADER = "content-length:";

// ASCII only, independent of the locale.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Digits only; nothing when the value does not fit.
std::optional<std::size_t> parseLength(std::string_view text) {
    // Nineteen decimal digits always fit a 64-bit size_t. Leading zeros pass: "0012" is 12.
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

// Replaces non-printable bytes with '?' and cuts at 60 characters plus "...", so a garbage header
// still logs as one short readable line.
std::string shown(std::string_view line) {
    constexpr std::size_t SHOWN = 60;
    std::string text;
    for (char c : line.substr(0, SHOWN)) text += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (line.size() > SHOWN) text += "...";
    return text;
}

// Loops over partial writes and retries EINTR; any other error gives false with part of the bytes
// possibly written.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

FdByteSource::FdByteSource(int fd) : fd_(fd) {
    // Without the pipe both ends stay -1: read() then polls only the descriptor, and stop() does
    // nothing.
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
}

FdByteSource::~FdByteSource() {
    for (int end : stopPipe_)
        if (end >= 0) ::close(end);
}

std::size_t FdByteSource::read(char* buffer, std::size_t capacity) {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // Waits without a timeout; the stop pipe is checked first, so a stop wins even while input
        // is pending.
        const int ready = ::poll(fds, stopPipe_[0] >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        // Any event counts, including POLLHUP. The byte is never drained, so every later read also
        // returns 0.
        if (stopPipe_[0] >= 0 && fds[1].revents != 0) return 0;
        const ssize_t count = ::read(fd_, buffer, capacity);
        if (count < 0) {
            // EAGAIN is retried in case the descriptor is non-blocking; other errors end the
            // stream, as the ByteSource contract requires.
            if (errno == EINTR || errno == EAGAIN) continue;
            return 0;
        }
        return static_cast<std::size_t>(count);
    }
}

void FdByteSource::stop() {
    if (stopPipe_[1] >= 0) writeAll(stopPipe_[1], "x");
}

std::size_t MemoryByteSource::read(char* buffer, std::size_t capacity) {
    // Splitting into chunks lets the reader be driven with input cut at any point; at the end this
    // returns 0.
    const std::size_t count = std::min({capacity, chunk_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

bool FrameReader::fill() {
    // After one read has returned 0, the source is never asked again.
    if (ended_) return false;
    if (chunk_.empty()) chunk_.resize(READ_CHUNK);
    const std::size_t count = source_.read(chunk_.data(), chunk_.size());
    buffer_.append(chunk_.data(), count);
    if (count == 0) ended_ = true;
    return count != 0;
}

// A line without its end; a line longer than any header is consumed as far as
// it was read and reported as too long.
bool FrameReader::readLine(std::string& line, bool& tooLong) {
    tooLong = false;
    // Bytes already searched are not searched again after a fill.
    std::size_t searched = position_;
    for (;;) {
        const std::size_t end = buffer_.find('\n', searched);
        // The limit is measured from the line's start and includes a '\r' before the '\n'.
        if (end != std::string::npos && end - position_ <= MAX_HEADER_LINE) {
            line.assign(buffer_, position_, end - position_);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            position_ = end + 1;
            return true;
        }
        // More than 1024 bytes with no '\n' is skipped 1024 bytes at a time and reported, so
        // memory never holds an endless line.
        if (buffer_.size() - position_ > MAX_HEADER_LINE) {
            // The rest may hold the next header: the resync looks there.
            tooLong = true;
            position_ += MAX_HEADER_LINE;
            return true;
        }
        searched = buffer_.size();
        if (!fill()) {
            // At the end, whatever is left is handed back so next() can tell blank trailing bytes
            // from a cut header.
            line.assign(buffer_, position_);
            position_ = buffer_.size();
            return false;
        }
    }
}

// Drops everything before the next "Content-Length:" (any case).
bool FrameReader::skipToHeader() {
    for (;;) {
        const auto found = std::search(buffer_.begin() + static_cast<std::ptrdiff_t>(position_),
                                       buffer_.end(), LENGTH_HEADER.begin(), LENGTH_HEADER.end(),
                                       [](char a, char b) { return lower(a) == b; });
        if (found != buffer_.end()) {
            position_ = static_cast<std::size_t>(found - buffer_.begin());
            return true;
        }
        // Keep what could be the start of a header cut by the read.
        const std::size_t keep = std::min(buffer_.size() - position_, LENGTH_HEADER.size() - 1);
        buffer_.erase(0, buffer_.size() - keep);
        position_ = 0;
        if (!fill()) return false;
    }
}

std::string FrameReader::readBody(std::size_t length, bool& complete) {
    // Reads until the body is in the buffer or the input ends; a short body gives complete false.
    while (buffer_.size() - position_ < length && fill()) {}
    complete = buffer_.size() - position_ >= length;
    const std::size_t count = std::min(length, buffer_.size() - position_);
    std::string body = buffer_.substr(position_, count);
    position_ += count;
    return body;
}

Frame FrameReader::next() {
    // Drops the previous message's bytes so the buffer never grows past one message.
    buffer_.erase(0, position_);
    position_ = 0;
    if (resync_) {
        if (!skipToHeader()) return {Frame::Kind::End, {}, {}};
        resync_ = false;
    }
    std::size_t blockStart = position_;
    // The next header is looked for from just after the start of the bad one:
    // what looked like a header's name may end in the next message's header.
    auto bad = [this, &blockStart](std::string problem) {
        resync_ = true;
        // Moving one byte past the bad block keeps skipToHeader from finding the same header
        // again.
        position_ = blockStart + 1;
        return Frame{Frame::Kind::BadHeader, {}, std::move(problem)};
    };
    std::optional<std::size_t> length;
    bool inHeader = false;
    for (;;) {
        std::string line;
        bool tooLong = false;
        if (!readLine(line, tooLong)) {
            // Input that ends after only blank bytes is a clean end with no problem.
            if (!inHeader && trim(line).empty()) return {Frame::Kind::End, {}, {}};
            return {Frame::Kind::End, {}, "the input ended inside a message header"};
        }
        if (tooLong) return bad("a header line is longer than " + std::to_string(MAX_HEADER_LINE) + " bytes");
        if (line.empty()) {
            if (inHeader) break;
            blockStart = position_;  // stray line ends between messages
            continue;
        }
        // Counts every header byte so far, line ends included.
        if (position_ - blockStart > MAX_HEADER_BLOCK)
            return bad("a message header is longer than " + std::to_string(MAX_HEADER_BLOCK) + " bytes");
        inHeader = true;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) return bad("not a header line: \"" + shown(line) + "\"");
        std::string name(trim(std::string_view(line).substr(0, colon)));
        std::transform(name.begin(), name.end(), name.begin(), lower);
        const std::string_view value = trim(std::string_view(line).substr(colon + 1));
        if (name == "content-length") {
            // A repeated Content-Length overrides the earlier one.
            length = parseLength(value);
            if (!length) return bad("invalid Content-Length: \"" + shown(value) + "\"");
            if (*length > maxMessageBytes_) {
                std::string problem = "a message of ";
                problem.append(value).append(" bytes is longer than the limit of ");
                problem.append(std::to_string(maxMessageBytes_)).append(" bytes");
                return bad(problem);
            }
        }
        // Content-Type and any other well-formed header need nothing.
    }
    if (!length) return bad("a message header without Content-Length");
    bool complete = false;
    std::string body = readBody(*length, complete);
    // A cut body is reported as the end, not as a bad header, since nothing can follow it.
    if (!complete) {
        std::string problem = "the input ended inside a message of ";
        problem.append(std::to_string(*length)).append(" bytes");
        return {Frame::Kind::End, {}, problem};
    }
    return {Frame::Kind::Message, std::move(body), {}};
}

// The length counts bytes: a body of "{}" gives "Content-Length: 2\r\n\r\n{}".
std::string frameMessage(std::string_view body) {
    std::string frame = "Content-Length: ";
    frame.append(std::to_string(body.size())).append("\r\n\r\n").append(body);
    return frame;
}

void FdMessageSink::send(const Json& message) {
    // Invalid UTF-8 in a string (from a document) is replaced, not thrown.
    const std::string frame = frameMessage(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    std::lock_guard lock(mutex_);
    // After one failed write, every later message is dropped.
    if (!failed_ && !writeAll(fd_, frame)) failed_ = true;
}

bool FdMessageSink::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

void Log::write(std::string_view line) {
    std::string text = "vortel-lsp: ";
    text.append(line).append("\n");
    std::lock_guard lock(mutex_);
    // One write per line under the lock; failures are ignored.
    writeAll(fd_, text);
}

}  // namespace vortel::lsp
