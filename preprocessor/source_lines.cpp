/*
 * Recognises "#define", "#include" and "#imacros" lines by comparing the line's start, letter case
 * folded, with a lower-case keyword that must be followed by a space. It also takes an include's
 * file name.
 */
#include "preprocessor/source_lines.h"

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

constexpr std::string_view DEFINE_KEYWORD = "#define";
constexpr std::string_view INCLUDE_KEYWORD = "#include";
constexpr std::string_view MACROS_KEYWORD = "#imacros";
constexpr std::size_t INCLUDE_NAME_COLUMN = 9;
constexpr std::size_t MACROS_ONLY_COLUMN = 2;

// The keyword in any letter case at column 0, followed by a space.
bool startsWithKeyword(std::string_view line, std::string_view keyword) {
    // The length test keeps the space check in range; "#define" with nothing after it is no
    // definition.
    if (line.size() <= keyword.size() || line[keyword.size()] != ' ') return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (foldLower(line[i]) != keyword[i]) return false;
    return true;
}

std::string includeNameAt(std::string_view line, std::size_t position) {
    while (position < line.size() && line[position] == ' ') ++position;
    char terminator = ' ';
    if (position < line.size() && (line[position] == '"' || line[position] == '\'')) {
        terminator = line[position];
        ++position;
    }
    // An unquoted name ends at the next space. Without a closing quote or space, npos as the count
    // takes the rest of the line.
    const std::size_t end = line.find(terminator, position);
    return std::string(line.substr(position, end == std::string_view::npos ? end : end - position));
}

}  // namespace

bool isDefinitionLine(std::string_view line) { return startsWithKeyword(line, DEFINE_KEYWORD); }

std::optional<IncludeDirective> parseIncludeDirective(std::string_view line) {
    if (!startsWithKeyword(line, INCLUDE_KEYWORD) && !startsWithKeyword(line, MACROS_KEYWORD))
        return std::nullopt;
    IncludeDirective directive;
    directive.name = includeNameAt(line, INCLUDE_NAME_COLUMN);
    // Column 2 is 'n' in "#include" and 'm' in "#imacros". Both keywords have eight letters, so
    // the name search starts at column 9.
    directive.macrosOnly = foldLower(line[MACROS_ONLY_COLUMN]) == 'm';
    return directive;
}

}  // namespace vortel
