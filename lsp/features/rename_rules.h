#pragma once
// What a new name must be, whatever the program: a single word the
// assembler reads as a name, short enough, and none of the register names
// the assembler knows without being told.

#include <string>
#include <string_view>

namespace vortel::lsp {

// Names longer than this are refused: the label header's columns and the
// editor's habits both want short names.
constexpr std::size_t MAX_RENAMED_LENGTH = 30;

// Why `name` cannot be a name of a program's own; empty when it can.
std::string whyNotAName(std::string_view name);

// What kind of register `name` is (any case), or empty: the symbol table's
// built-ins, and the names the extensions read in their own operand slots.
std::string registerKindOf(std::string_view name);

}  // namespace vortel::lsp
