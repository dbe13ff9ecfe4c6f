/*
 * Reads the marker lines of the preprocessed stream. classifyMarker picks the kind from the second
 * character, and markerText takes the text from the fourth character. applyMarker feeds "#f",
 * "#l", "#e" and "#s" into the file name and a LineCounter, whose beforeLine then advances the
 * line number by the current increment.
 */
#include "symbols/stream_markers.h"

#include "symbols/symbol_table.h"

namespace vortel {

MarkerKind classifyMarker(std::string_view line) {
    switch (charAt(line, 1)) {
    case 'f': return MarkerKind::File;
    case 'l': return MarkerKind::Line;
    case 'm': return MarkerKind::Macros;
    case 'e': return MarkerKind::Expansion;
    case 's': return MarkerKind::ExpansionEnd;
    case 't': return MarkerKind::Total;
    default: return MarkerKind::Unknown;
    }
}

std::string_view markerText(std::string_view line) {
    return line.size() > 3 ? line.substr(3) : std::string_view();
}

// Each character adds its digit value, so "#l 42" gives 4*10+2 = 42, and a line with no text gives
// 0.
std::uint32_t markerNumber(std::string_view line) {
    std::uint32_t value = 0;
    for (char c : markerText(line))
        value = value * 10 + static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
    return value;
}

void applyMarker(MarkerKind marker, std::string_view line, LineCounter& counter,
                 std::string& fileName) {
    switch (marker) {
    // With the increment at 0, beforeLine keeps the number unchanged until "#s" restores steps of
    // one.
    case MarkerKind::Expansion: counter.increment = 0; break;
    case MarkerKind::ExpansionEnd: counter.increment = 1; break;
    case MarkerKind::File: fileName.assign(markerText(line)); break;
    case MarkerKind::Line: counter.lineNumber = markerNumber(line); break;
    default: break;
    }
}

}  // namespace vortel
