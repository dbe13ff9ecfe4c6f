#pragma once
// How the preprocessor reads and recognises lines: the read limits, the
// "#define" line and the two include directives.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vortel {

// A source line may hold this many characters.
constexpr std::size_t SOURCE_LINE_LIMIT = 253;
// Lines are read this many characters at a time; a longer line (only an
// expansion makes one) comes back in pieces, each handled as a line.
constexpr std::size_t LINE_READ_LIMIT = 254;
// A continuation line may hold this many characters; it is read with one more
// so that an overlong one shows itself.
constexpr std::size_t CONTINUATION_LINE_LIMIT = 254;
constexpr std::size_t CONTINUATION_READ_LIMIT = CONTINUATION_LINE_LIMIT + 1;

// "#define" in any letter case in columns 0 to 6, then a space.
bool isDefinitionLine(std::string_view line);

struct IncludeDirective {
    std::string name;
    bool macrosOnly = false;  // "#imacros": only the file's definitions count
};

// Recognises "#include " and "#imacros " (any case) in column 0 and takes the
// file name: quoted with '"' or '\'', or up to the next space.
std::optional<IncludeDirective> parseIncludeDirective(std::string_view line);

}  // namespace vortel
