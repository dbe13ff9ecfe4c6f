#pragma once
// Comment removal for source lines. The string state belongs to the file, not
// to the line: a string left open at the end of a line stays open on the next.

#include <string>

namespace vortel {

struct StringState {
    bool inString = false;
    char quote = '\0';
};

// Cuts the line at the first ';' that is not inside a string.
void removeComment(std::string& line, StringState& strings);

}  // namespace vortel
