#include "preprocessor/comment_removal.h"

namespace vortel {

void removeComment(std::string& line, StringState& strings) {
    for (std::size_t i = 0; i < line.size(); ++i) {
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
