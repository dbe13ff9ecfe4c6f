#pragma once
// LSP positions count UTF-16 code units within a line; the documents are
// UTF-8. Lines end at "\n", "\r\n" or "\r".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vortel::lsp {

struct Position {
    std::uint32_t line = 0;
    std::uint32_t character = 0;  // UTF-16 code units
};

// The byte offset of `position`; a character past the line's end means the
// end of the line, a line past the last one the end of the text, and a
// position inside a character the character's start.
std::size_t offsetOfPosition(std::string_view text, Position position);

// The position of the byte offset (clamped to the text); an offset inside a
// character means the character's start.
Position positionOfOffset(std::string_view text, std::size_t offset);

// Replaces the range [start, end) (in either order) by `replacement`.
void replaceRange(std::string& text, Position start, Position end, std::string_view replacement);

}  // namespace vortel::lsp
