#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vortel {

DirectoryLock::~DirectoryLock() { release(); }

DirectoryLock::Attempt DirectoryLock::tryTake(const std::string& directory) {
    release();
    fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return Attempt::Unavailable;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return Attempt::Taken;
    }
    if (errno == EWOULDBLOCK) return Attempt::Busy;
    // ENOLCK, EOPNOTSUPP and the like: some network file systems have no locks.
    release();
    return Attempt::Unavailable;
}

bool DirectoryLock::wait() {
    if (fd_ < 0) return false;
    int result;
    // A handled signal that returns (a resized terminal, say) is no reason to stop waiting.
    while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        release();
        return false;
    }
    held_ = true;
    return true;
}

void DirectoryLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    held_ = false;
}

}  // namespace vortel
