#pragma once
// An advisory lock on a directory, so that runs which share the fixed work file
// names there take turns. It is an flock on a descriptor of the directory
// itself: no lock file is left behind, and the kernel drops the lock when the
// process ends, however it ends.

#include <string>

namespace vortel {

class DirectoryLock {
public:
    enum class Attempt {
        Taken,        // held from now on
        Busy,         // another process holds it; wait() takes it
        Unavailable,  // the directory cannot be opened or does not support locks
    };

    DirectoryLock() = default;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock();

    // Takes the lock without waiting.
    Attempt tryTake(const std::string& directory);
    // After Busy: blocks until the lock is taken. False when it could not be
    // taken after all; the caller goes on without it.
    bool wait();
    bool held() const { return held_; }
    // Gives the lock up; also done by the destructor.
    void release();

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace vortel
