#pragma once
// The run's elapsed time is counted in PC timer ticks of 1/18.2 second.

#include <cstdint>

namespace vortel {

constexpr double TICKS_PER_SECOND = 18.2;

class TickClock {
public:
    virtual ~TickClock() = default;
    virtual std::uint32_t ticks() = 0;
};

// Whole ticks of a monotonic clock.
class MonotonicTickClock final : public TickClock {
public:
    std::uint32_t ticks() override;
};

// A clock that only moves when told to, for deterministic tests.
class FakeTickClock final : public TickClock {
public:
    explicit FakeTickClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t ticks() override { return now_; }
    void advance(std::uint32_t ticks) { now_ += ticks; }

private:
    std::uint32_t now_;
};

}  // namespace vortel
