#include "platform/terminal_key.h"

#include <csignal>
#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace vortel {

namespace {

// A signal handler can only reach file-static data: the settings to restore.
struct termios savedSettings;

constexpr int RESTORING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int RESTORING_SIGNAL_COUNT = sizeof RESTORING_SIGNALS / sizeof RESTORING_SIGNALS[0];

extern "C" void restoreAndReraise(int signalNumber) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void installRestoringHandlers(struct sigaction (&previous)[RESTORING_SIGNAL_COUNT]) {
    struct sigaction action {};
    action.sa_handler = restoreAndReraise;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : RESTORING_SIGNALS) sigaddset(&action.sa_mask, signalNumber);
    for (int i = 0; i < RESTORING_SIGNAL_COUNT; ++i) {
        sigaction(RESTORING_SIGNALS[i], &action, &previous[i]);
    }
}

void restoreHandlers(const struct sigaction (&previous)[RESTORING_SIGNAL_COUNT]) {
    for (int i = 0; i < RESTORING_SIGNAL_COUNT; ++i) {
        sigaction(RESTORING_SIGNALS[i], &previous[i], nullptr);
    }
}

// Blocks until one byte arrives; end of input or a read error also ends the wait.
void readOneByte() {
    unsigned char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace

void TerminalConsoleKey::waitForKey() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedSettings) != 0) return;
    struct sigaction previous[RESTORING_SIGNAL_COUNT];
    installRestoringHandlers(previous);

    // Signals stay on, so Ctrl-C still ends the program (through the handler).
    struct termios raw = savedSettings;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) readOneByte();

    tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    restoreHandlers(previous);
}

}  // namespace vortel
