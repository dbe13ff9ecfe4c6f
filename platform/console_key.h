#pragma once
// The usage screen's pause for one key.

namespace vortel {

class ConsoleKey {
public:
    virtual ~ConsoleKey() = default;
    // Waits for one key and discards it without echo.
    virtual void waitForKey() = 0;
};

// Never waits: for runs whose input is not a terminal.
class NoWaitConsoleKey final : public ConsoleKey {
public:
    void waitForKey() override {}
};

}  // namespace vortel
