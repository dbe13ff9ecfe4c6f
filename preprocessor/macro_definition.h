#pragma once
// The syntax of one "#define" line: name, parameter list and body, with the
// body continued over the following lines after a backslash.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "preprocessor/macro_table.h"

namespace vortel {

struct DefinitionHeader {
    std::string name;
    bool hasParameterList = false;
    std::vector<std::string> parameters;  // spaces dropped; may hold empty ones
    std::size_t bodyStart = 0;
    // An empty name would match everywhere and never let a rewrite advance; a
    // backslash before the body would be taken for a continuation by the sweeps
    // but not by collection.
    bool malformed = false;
};

// The line must be a definition line.
DefinitionHeader parseDefinitionHeader(std::string_view line);

bool hasEmptyParameter(const DefinitionHeader& header);

// Appends one line's part of a body, parameter names replaced by their numbers.
// Returns true when a backslash continues the body on the next line.
bool appendBodyLine(std::string_view text, const std::vector<std::string>& parameters,
                    std::vector<BodyPiece>& body);

}  // namespace vortel
