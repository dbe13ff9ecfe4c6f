/*
 * Counts steady_clock time in whole 18.2 Hz ticks: 2.5 s reads as tick 45, and the 32-bit result
 * wraps.
 */
#include "platform/clock.h"

#include <chrono>

namespace vortel {

std::uint32_t MonotonicTickClock::ticks() {
    using namespace std::chrono;
    const auto nanos = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    const double seconds = static_cast<double>(nanos) / 1e9;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds * TICKS_PER_SECOND));
}

}  // namespace vortel
