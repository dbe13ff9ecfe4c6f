#pragma once
// The usage screen's pause on a real terminal.

#include "platform/console_key.h"

namespace vortel {

// On a terminal: waits for one key, read without echo and without waiting for
// a line end, and puts the terminal back as it was, also when a signal ends
// the program during the wait. When standard input is not a terminal (a pipe,
// a file, /dev/null) it does not wait at all, so scripted runs never stall.
class TerminalConsoleKey final : public ConsoleKey {
public:
    void waitForKey() override;
};

}  // namespace vortel
