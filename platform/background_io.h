#pragma once
// A second thread that reads a file's next block while the caller works through
// the current one, or writes the last block while the caller fills the next.
// Copying between the kernel and the buffers is a good part of every trip
// through a large file, and the other core is free for it. The file is only
// touched by the helper thread between start() and stop().

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vortel {

class ReadAhead {
public:
    ReadAhead() = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() { stop(); }

    // False when no thread can be had; the caller then reads for itself.
    bool start(std::FILE* file, std::size_t blockSize);
    bool running() const { return thread_.joinable(); }
    // Swaps the next block read into `buffer` and returns its length, 0 once
    // the file is used up; `failed` is set when that end was a read error.
    std::size_t next(std::vector<char>& buffer, bool& failed);
    void stop();

private:
    void run();

    std::FILE* file_ = nullptr;
    std::vector<char> block_;
    std::size_t length_ = 0;
    bool ready_ = false;     // block_ holds a read the caller has not taken
    bool finished_ = false;  // the last read met the end or an error
    bool failed_ = false;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

class WriteBehind {
public:
    WriteBehind() = default;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind() { stop(); }

    // False when no thread can be had; the caller then writes for itself.
    bool start(std::FILE* file);
    bool running() const { return thread_.joinable(); }
    // Hands the first `size` bytes of `block` over to be written after those
    // before it; `block` comes back as another buffer of `capacity` bytes.
    void submit(std::unique_ptr<char[]>& block, std::size_t size, std::size_t capacity);
    // Waits until every block handed over is in the file; false when a write failed.
    bool drain();
    void stop();

private:
    void run();

    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> block_;
    std::size_t size_ = 0;
    bool full_ = false;  // block_ waits to be written
    bool busy_ = false;  // the thread is writing a block
    bool failed_ = false;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace vortel
