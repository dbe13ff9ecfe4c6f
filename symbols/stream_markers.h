#pragma once
// Marker lines of the preprocessed stream and the one line-numbering rule that
// every reader of "temp.tmp" and "temp2.tmp" follows.

#include <cstdint>
#include <string>
#include <string_view>

namespace vortel {

enum class MarkerKind { File, Line, Macros, Expansion, ExpansionEnd, Total, Unknown };

// Chosen by the second character of a line that starts with '#'.
MarkerKind classifyMarker(std::string_view line);

// "#m" and unknown letters never belong in "temp2.tmp"; its readers reject them.
constexpr bool isFinalStreamMarker(MarkerKind marker) {
    return marker != MarkerKind::Unknown && marker != MarkerKind::Macros;
}

// The marker's text starts at its fourth character.
std::string_view markerText(std::string_view line);

// Decimal conversion without any check, in 32 bits, as the original did.
std::uint32_t markerNumber(std::string_view line);

struct LineCounter {
    std::uint32_t lineNumber = 0;
    std::uint32_t increment = 1;
    void beforeLine() { lineNumber += increment; }
};

// Applies "#e", "#s", "#f" and "#l" to the counter and the file name; "#t"
// and "#m" change nothing here.
void applyMarker(MarkerKind marker, std::string_view line, LineCounter& counter,
                 std::string& fileName);

}  // namespace vortel
