#include "preprocessor/comment_removal.h"

#include <array>

namespace vortel {

namespace {

// The bytes that can change anything outside a string: quotes and ';'.
constexpr std::array<bool, 256> OUTSIDE_STOPS = [] {
    std::array<bool, 256> stops{};
    stops['"'] = stops['\''] = stops[';'] = true;
    return stops;
}();

}  // namespace

void removeComment(std::string& line, StringState& strings) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Outside a string only the stop bytes act; skip the plain text between them.
        if (!strings.inString)
            while (i < line.size() && !OUTSIDE_STOPS[static_cast<unsigned char>(line[i])]) ++i;
        if (i == line.size()) return;
        const char c = line[i];
        if (strings.inString && c == strings.quote) {
            strings.inString = false;
        } else if (c == '"') {
            // A double quote opens a string even inside an apostrophe string.
            strings.inString = true;
            strings.quote = '"';
        } else if (c == '\'' && !strings.inString) {
            strings.inString = true;
            strings.quote = '\'';
        } else if (c == ';' && !strings.inString) {
            line.resize(i);
            return;
        }
    }
}

}  // namespace vortel
