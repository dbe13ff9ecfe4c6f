#pragma once
// Symbol names inside expressions: a name ends at NUL, a blank or one of the
// name delimiters, and the first record in table order that matches wins.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "symbols/assembly_state.h"

namespace vortel {

// NUL first, then the characters that may follow a name besides the blank.
inline constexpr std::string_view NAME_DELIMITERS{"\0,+-/%*|&!^<>@)(:", 17};

// Index of the first of table's first `length` characters that equals `c` after
// folding, or `length` when none does.
std::size_t indexOfFolded(std::string_view table, std::size_t length, char c);

// Compares a stored name (lower case, one trailing blank) with the text at `start`.
bool matchExpressionName(std::string_view text, std::size_t start, std::string_view storedName);

// Finds the symbol named at `position`. On success moves `position` past the
// name, counts a reference to a symbol not yet known, stores the record index
// and returns 0; returns DIAG_SYMBOL_NOT_DEFINED when no record matches.
DiagnosticCode findSymbolReference(AssemblyState& state, std::string_view text,
                                   std::size_t& position, std::uint32_t& recordIndex);

}  // namespace vortel
