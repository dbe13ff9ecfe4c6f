/*
 * Prints the closing report of a run. The tick count becomes seconds, and the line and byte totals
 * are divided by those seconds to give rates, each number in the short general form.
 */
#include "assembler/statistics.h"

#include <cstdio>

#include "platform/clock.h"

namespace vortel {

std::string formatGeneral(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

void printStatistics(std::ostream& out, std::uint32_t ticks, std::uint32_t lines,
                     std::uint32_t bytes) {
    const float seconds = static_cast<float>(static_cast<double>(ticks) / TICKS_PER_SECOND);
    out << '\n'
        << lines << " lines assembled in " << formatGeneral(seconds) << " seconds into " << bytes
        << " bytes.\n";
    // A run shorter than one tick measures zero seconds, and the rates would divide by zero, so
    // this shorter message takes their place.
    if (seconds == 0.0f) {
        out << "That's really fast!\n";
        return;
    }
    const float bytesPerSecond = static_cast<float>(bytes) / seconds;
    const float linesPerSecond = static_cast<float>(lines) / seconds;
    out << "That's " << formatGeneral(linesPerSecond) << " lines or "
        << formatGeneral(bytesPerSecond) << " bytes per second.\n";
}

}  // namespace vortel
