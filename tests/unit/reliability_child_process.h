#pragma once
// Runs vortel or tarnwick as a child process in a directory of its own and
// measures it: exit status, output, CPU time and peak resident memory. A hook
// runs in the child before the program starts, to drop privileges or set limits.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace vortel::testing {

struct ChildRun {
    int status = -1;  // exit status; -1 when the child did not exit normally
    std::string out;
    std::string err;
    double cpuSeconds = 0;
    long maxRssKilobytes = 0;
};

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Beside VORTEL_BINARY, the build puts every program of the project.
inline std::filesystem::path programPath(const std::string& name) {
    return std::filesystem::path(VORTEL_BINARY).parent_path() / name;
}

// Everything the two pipes carry, read as it comes so neither fills up.
inline void drainPipes(int outPipe, int errPipe, ChildRun& run) {
    struct pollfd fds[2] = {{outPipe, POLLIN, 0}, {errPipe, POLLIN, 0}};
    std::string* targets[2] = {&run.out, &run.err};
    int open = 2;
    char buffer[4096];
    while (open > 0 && ::poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// Output goes through pipes, which no file size limit of the child touches.
inline ChildRun runChild(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                         const std::filesystem::path& executable,
                         const std::function<void()>& beforeExec = {}) {
    ChildRun run;
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(125);
        ::dup2(in, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        if (beforeExec) beforeExec();
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(executable.c_str(), args.data());
        ::_exit(126);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return run;
    }
    drainPipes(outPipe[0], errPipe[0], run);
    int waitStatus = 0;
    struct rusage usage {};
    if (::wait4(pid, &waitStatus, 0, &usage) != pid) return run;
    if (WIFEXITED(waitStatus)) run.status = WEXITSTATUS(waitStatus);
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.maxRssKilobytes = usage.ru_maxrss;
    return run;
}

// A scratch directory with a "work" folder in it; removed at the end of the scope.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vortel-reliability-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        std::filesystem::create_directory(work());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path work() const { return root_ / "work"; }

private:
    std::filesystem::path root_;
};

}  // namespace vortel::testing
