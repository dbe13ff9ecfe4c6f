/*
 * Moves file reads or writes to a helper thread with one block in flight, handed over under a
 * mutex and one condition variable. ReadAhead's thread fills block_ while ready_ is false and
 * next() swaps it out; WriteBehind's thread writes block_ while full_ is set and submit() swaps
 * the next one in.
 */
#include "platform/background_io.h"

#include <system_error>

namespace vortel {

bool ReadAhead::start(std::FILE* file, std::size_t blockSize) {
    stop();
    file_ = file;
    block_.resize(blockSize);
    length_ = 0;
    ready_ = finished_ = failed_ = stopping_ = false;
    try {
        thread_ = std::thread(&ReadAhead::run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ReadAhead::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !ready_ || stopping_; });
        if (stopping_) return;
        // block_ belongs to this thread while ready_ is false and to next() while it is true, so
        // the read runs unlocked.
        lock.unlock();
        const std::size_t length = std::fread(block_.data(), 1, block_.size(), file_);
        // A zero-length read ends the stream, and counts as a failure only if ferror is set.
        const bool failed = length == 0 && std::ferror(file_) != 0;
        lock.lock();
        length_ = length;
        failed_ = failed;
        finished_ = length == 0;
        ready_ = true;
        changed_.notify_all();
        if (finished_) return;
    }
}

std::size_t ReadAhead::next(std::vector<char>& buffer, bool& failed) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
    failed = failed_;
    if (finished_) return 0;  // stays ready: every later call sees the end too
    buffer.swap(block_);
    // The caller's old vector becomes the next read buffer, sized like the block just handed out.
    block_.resize(buffer.size());
    const std::size_t length = length_;
    ready_ = false;
    changed_.notify_all();
    return length;
}

void ReadAhead::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool WriteBehind::start(std::FILE* file) {
    stop();
    file_ = file;
    size_ = 0;
    full_ = busy_ = failed_ = stopping_ = false;
    try {
        thread_ = std::thread(&WriteBehind::run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WriteBehind::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return full_ || stopping_; });
        if (!full_) return;  // stopping, with nothing left to write
        busy_ = true;
        lock.unlock();
        const bool written = std::fwrite(block_.get(), 1, size_, file_) == size_;
        lock.lock();
        if (!written) failed_ = true;
        // full_ clears only after fwrite returns, so submit() cannot swap block_ while it is being
        // written.
        full_ = busy_ = false;
        changed_.notify_all();
    }
}

void WriteBehind::submit(std::unique_ptr<char[]>& block, std::size_t size, std::size_t capacity) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !full_ && !busy_; });
    block_.swap(block);
    size_ = size;
    // Null when block_ held none yet, as before the first submit; later the buffer written last
    // time comes back.
    if (!block) block = std::make_unique<char[]>(capacity);
    full_ = true;
    changed_.notify_all();
}

bool WriteBehind::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !full_ && !busy_; });
    // Only start() clears failed_, so one failed write makes every later drain false.
    return !failed_;
}

void WriteBehind::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

}  // namespace vortel
