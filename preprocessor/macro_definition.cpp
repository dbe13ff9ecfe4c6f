/*
 * Parses one definition line into its name, its optional parenthesized parameter list and where
 * its body starts, and turns body text into pieces: literal runs, numbered parameter references,
 * and a line break where a backslash continues the body. The header is parsed once per definition;
 * appendBodyLine is called for the first line and again for each continuation line, adding to the
 * same body.
 */
#include "preprocessor/macro_definition.h"

#include <algorithm>

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// Just past the eight characters of "#define ", so the name search starts after the directive
// word.
constexpr std::size_t NAME_SEARCH_COLUMN = 8;

std::size_t skipSpaces(std::string_view line, std::size_t position) {
    while (position < line.size() && line[position] == ' ') ++position;
    return position;
}

std::string withoutSpaces(std::string_view text) {
    std::string result;
    for (char c : text)
        if (c != ' ') result.push_back(c);
    return result;
}

// Each comma starts a new parameter, spaces dropped: "a, b ,c" gives "a", "b", "c"; "a,,b" and an
// empty list "()" both yield an empty parameter, which hasEmptyParameter then reports.
std::vector<std::string> splitParameterList(std::string_view list) {
    std::vector<std::string> parameters;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        parameters.push_back(withoutSpaces(list.substr(start, comma - start)));
        if (comma == std::string_view::npos) return parameters;
        start = comma + 1;
    }
}

// Adjacent literal characters share one Text piece; a parameter or line break before them starts a
// new one.
void appendLiteral(std::vector<BodyPiece>& body, char c) {
    if (body.empty() || body.back().kind != BodyPieceKind::Text) body.push_back({});
    body.back().text.push_back(c);
}

}  // namespace

DefinitionHeader parseDefinitionHeader(std::string_view line) {
    DefinitionHeader header;
    std::size_t position = skipSpaces(line, NAME_SEARCH_COLUMN);
    const std::size_t nameEnd = std::min(line.find_first_of(" (", position), line.size());
    header.name.assign(line.substr(position, nameEnd - position));
    header.malformed = header.name.empty() || header.name.find('\\') != std::string::npos;
    position = nameEnd;

    if (charAt(line, position) == '(') {
        header.hasParameterList = true;
        const std::size_t listStart = position + 1;
        // With no ')' the list runs to the end of the line, and the clamp below keeps the body
        // start within it.
        const std::size_t listEnd = std::min(line.find(')', listStart), line.size());
        const std::string_view list = line.substr(listStart, listEnd - listStart);
        header.malformed = header.malformed || list.find('\\') != std::string_view::npos;
        header.parameters = splitParameterList(list);
        position = std::min(listEnd + 1, line.size());
    }
    header.bodyStart = skipSpaces(line, position);
    return header;
}

bool hasEmptyParameter(const DefinitionHeader& header) {
    return std::any_of(header.parameters.begin(), header.parameters.end(),
                       [](const std::string& parameter) { return parameter.empty(); });
}

bool appendBodyLine(std::string_view text, const std::vector<std::string>& parameters,
                    std::vector<BodyPiece>& body) {
    std::size_t position = 0;
    while (position < text.size()) {
        bool replaced = false;
        // Parameters are tried in list order and the first that matches here wins; its number is
        // 1-based, as writeBody expects.
        for (std::size_t k = 0; k < parameters.size() && !replaced; ++k) {
            // An empty name would match without advancing; definitions reject it.
            if (parameters[k].empty()) continue;
            const TextMatch match = matchTextAt(text, position, parameters[k]);
            if (!match.matched) continue;
            BodyPiece reference;
            reference.kind = BodyPieceKind::Parameter;
            reference.parameter = static_cast<std::uint16_t>(k + 1);
            body.push_back(std::move(reference));
            position = match.end;
            replaced = true;
        }
        if (replaced) continue;
        // A backslash ends this line's part of the body; any text after it on the line is not
        // used.
        if (text[position] == '\\') {
            body.push_back({BodyPieceKind::LineBreak, {}, 0});
            return true;
        }
        appendLiteral(body, text[position]);
        ++position;
    }
    return false;
}

}  // namespace vortel
