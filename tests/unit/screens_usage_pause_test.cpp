// The usage screen's pause, run in the real program on a pseudo-terminal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace vortel {
namespace {

using Clock = std::chrono::steady_clock;
// Upper bound on every wait for the child or the terminal.
constexpr auto PATIENCE = std::chrono::seconds(20);
// drain stops after this long without any new output.
constexpr int QUIET_MILLISECONDS = 300;

// On a terminal every line end arrives as CR LF.
const std::string LAST_BEFORE_PAUSE = "same directory as the source or the assembler.\r\n";
// The usage text printed only after the key, with CR LF line ends as a terminal shows them.
const std::string AFTER_PAUSE =
    "-s:                 This switch sends the N64 ROM image to a V64jr backup unit.\r\n"
    "                    -s activates the -r switch automatically.\r\n"
    "-about or -credits  Gives some information about the program and those who made\r\n"
    "                    it possible.\r\n";

// Owns a spawned program; if the program has not been reaped, the destructor kills and reaps it.
class Child {
public:
    // Starts vortel without arguments, its standard input on `input` and its
    // output on `output`.
    Child(int input, int output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        // An empty mask with POSIX_SPAWN_SETSIGMASK unblocks every signal in the child, even if
        // the test process blocks some, so the signal test reaches it.
        posix_spawnattr_setsigmask(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        char name[] = "vortel";
        char* argv[] = {name, nullptr};
        // On failure pid_ stays -1, so started() reports false and the destructor does nothing.
        if (posix_spawn(&pid_, VORTEL_BINARY, &actions, &attributes, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    ~Child() {
        // Only a child not yet reaped by running() is killed, so a pid that may already be reused
        // is never signalled.
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    bool running() {
        if (status_) return false;
        int status = 0;
        // WNOHANG returns 0 while the child still runs; any result other than its pid counts as
        // running. The first reaped status is cached so waitpid is not called again.
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        status_ = status;
        return false;
    }

    // The wait status once the program has ended, or nothing after PATIENCE.
    std::optional<int> waitForExit() {
        // Polls every 10 ms and gives up at the deadline, returning an empty status if the child
        // is still running.
        const auto deadline = Clock::now() + PATIENCE;
        while (running() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Appends whatever arrives on `fd` within `milliseconds`; false when nothing did.
bool readSome(int fd, std::string& text, int milliseconds) {
    pollfd ready{fd, POLLIN, 0};
    // Returns false on timeout, on error, or when only POLLHUP or POLLERR arrives without POLLIN.
    if (poll(&ready, 1, milliseconds) <= 0 || !(ready.revents & POLLIN)) return false;
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    // End of file or a read error, such as on a pty master after the slave side has gone, also
    // counts as nothing arriving.
    if (count <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(count));
    return true;
}

bool readUntil(int fd, std::string& text, const std::string& ending) {
    const auto deadline = Clock::now() + PATIENCE;
    // Keeps reading in 100 ms slices until the ending appears or the deadline passes.
    while (text.find(ending) == std::string::npos && Clock::now() < deadline) {
        readSome(fd, text, 100);
    }
    return text.find(ending) != std::string::npos;
}

// Everything still on its way, up to a quiet spell.
std::string drain(int fd) {
    std::string text;
    while (readSome(fd, text, QUIET_MILLISECONDS)) {
    }
    return text;
}

bool keyModeIsRaw(int terminal) {
    termios settings{};
    // Raw means both canonical input and echo are off.
    return tcgetattr(terminal, &settings) == 0 && !(settings.c_lflag & (ICANON | ECHO));
}

bool waitForRawMode(int terminal) {
    const auto deadline = Clock::now() + PATIENCE;
    while (!keyModeIsRaw(terminal) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return keyModeIsRaw(terminal);
}

bool keyModeIsCooked(int terminal) {
    termios settings{};
    // Cooked needs both flags set, so it is not the negation of keyModeIsRaw: a terminal with only
    // one flag set is neither.
    return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ICANON) &&
           (settings.c_lflag & ECHO);
}

class PseudoTerminal {
public:
    // Default settings give a cooked slave, which the first test checks before starting the
    // program.
    PseudoTerminal() { opened_ = openpty(&master_, &slave_, nullptr, nullptr, nullptr) == 0; }
    ~PseudoTerminal() {
        if (opened_) {
            close(master_);
            close(slave_);
        }
    }
    bool opened() const { return opened_; }
    int master() const { return master_; }
    int slave() const { return slave_; }

private:
    int master_ = -1;
    int slave_ = -1;
    bool opened_ = false;
};

// The test waits for the last line before the pause and then for raw mode, proving the pause is
// active. It drains to show nothing further was printed, presses one key, and expects exit code 1,
// the rest of the text without an echoed "k", and a cooked terminal again.
TEST(UsageScreenPause, WaitsOnATerminalForOneKeyWithoutEcho) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.opened());
    ASSERT_TRUE(keyModeIsCooked(terminal.slave()));
    Child vortel(terminal.slave(), terminal.slave());
    ASSERT_TRUE(vortel.started());

    std::string shown;
    ASSERT_TRUE(readUntil(terminal.master(), shown, LAST_BEFORE_PAUSE)) << shown;
    ASSERT_TRUE(waitForRawMode(terminal.slave()));
    // Draining after raw mode catches anything printed late, before the checks on what was shown.
    shown += drain(terminal.master());
    EXPECT_TRUE(shown.ends_with(LAST_BEFORE_PAUSE)) << shown;
    EXPECT_EQ(shown.find("-s:"), std::string::npos);
    EXPECT_TRUE(vortel.running());

    // Bytes written to the master arrive as keyboard input on the slave.
    ASSERT_EQ(write(terminal.master(), "k", 1), 1);
    const std::optional<int> status = vortel.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(drain(terminal.master()), AFTER_PAUSE);
    EXPECT_TRUE(keyModeIsCooked(terminal.slave()));
}

// Each signal must end the program through that signal and still leave the terminal cooked, with
// no further text.
TEST(UsageScreenPause, ASignalDuringThePauseRestoresTheTerminal) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        PseudoTerminal terminal;
        ASSERT_TRUE(terminal.opened());
        Child vortel(terminal.slave(), terminal.slave());
        ASSERT_TRUE(vortel.started());
        std::string shown;
        ASSERT_TRUE(readUntil(terminal.master(), shown, LAST_BEFORE_PAUSE)) << shown;
        ASSERT_TRUE(waitForRawMode(terminal.slave()));

        kill(vortel.pid(), signalNumber);
        const std::optional<int> status = vortel.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFSIGNALED(*status));
        EXPECT_EQ(WTERMSIG(*status), signalNumber);
        EXPECT_TRUE(keyModeIsCooked(terminal.slave()));
        EXPECT_EQ(drain(terminal.master()), "");
    }
}

// With /dev/null (immediate end of file) or an empty pipe held open (which never delivers), the
// program must print the whole text and exit on its own within PATIENCE.
TEST(UsageScreenPause, DoesNotWaitWhenInputIsNoTerminal) {
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    int silentInput[2];
    ASSERT_EQ(pipe(silentInput), 0);
    const int devNull = open("/dev/null", O_RDONLY);
    ASSERT_GE(devNull, 0);
    // An empty pipe that stays open would block any read for good.
    for (int input : {devNull, silentInput[0]}) {
        SCOPED_TRACE(input == devNull ? "/dev/null" : "open empty pipe");
        std::string shown;
        {
            Child vortel(input, output[1]);
            ASSERT_TRUE(vortel.started());
            const std::optional<int> status = vortel.waitForExit();
            ASSERT_TRUE(status.has_value());
            EXPECT_TRUE(WIFEXITED(*status));
            EXPECT_EQ(WEXITSTATUS(*status), 1);
        }
        while (readSome(output[0], shown, 100)) {
        }
        std::string expectedTail = AFTER_PAUSE;
        // Output to a pipe has plain LF line ends, so the CRs are removed from the terminal
        // version.
        std::erase(expectedTail, '\r');
        EXPECT_TRUE(shown.starts_with("VORTEL ")) << shown;
        // The text after the pause must follow the last line before it immediately, with nothing
        // in between.
        EXPECT_NE(shown.find("same directory as the source or the assembler.\n" + expectedTail),
                  std::string::npos)
            << shown;
        EXPECT_TRUE(shown.ends_with(expectedTail)) << shown;
    }
    close(devNull);
    for (int fd : {output[0], output[1], silentInput[0], silentInput[1]}) close(fd);
}

}  // namespace
}  // namespace vortel
