/*
 * Converts between LSP positions (line, UTF-16 unit) and byte offsets in UTF-8 text by walking the
 * text from its start each time. characterAt gives one sequence's byte length and unit count,
 * lineStart finds where a line begins, and replaceRange turns both ends of an edit into offsets. A
 * byte that starts no valid sequence counts as one byte and one unit, so any byte string maps
 * consistently.
 */
#include "lsp/text_positions.h"

#include <utility>

namespace vortel::lsp {

namespace {

// The length of the UTF-8 sequence that starts with `lead` and the UTF-16
// units it stands for; a byte that starts no valid sequence counts as one unit.
struct Character {
    std::size_t bytes;
    std::uint32_t units;
};

// Lead bytes F0–F4 start four bytes, E0–EF three, and C2–DF two; everything else is one byte. For
// example, E2 82 AC gives {3, 1}, and F0 9F 98 80 gives {4, 2}, a surrogate pair in UTF-16.
Character characterAt(std::string_view text, std::size_t offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else if (lead >= 0xE0) length = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC2) length = 2;
    // A sequence cut off by the end of the text counts as a single byte.
    if (offset + length > text.size()) return {1, 1};
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(offset + i) & 0xC0) != 0x80) return {1, 1};
    return {length, length == 4 ? 2u : 1u};
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The offset where line `line` starts, or the text's size.
std::size_t lineStart(std::string_view text, std::uint32_t line) {
    std::size_t offset = 0;
    for (std::uint32_t current = 0; current < line; ++current) {
        while (offset < text.size() && !isLineEnd(text[offset])) ++offset;
        if (offset == text.size()) return offset;
        // "\r\n" counts as one line end; a lone "\r" or "\n" also ends a line.
        if (text[offset] == '\r' && offset + 1 < text.size() && text[offset + 1] == '\n') ++offset;
        ++offset;
    }
    return offset;
}

}  // namespace

std::size_t offsetOfPosition(std::string_view text, Position position) {
    std::size_t offset = lineStart(text, position.line);
    std::uint32_t units = 0;
    while (offset < text.size() && !isLineEnd(text[offset])) {
        const Character character = characterAt(text, offset);
        // Stops before a character that would pass the target. For example, character 1 in a line
        // holding a four-byte emoji (2 units) gives the emoji's start, offset 0.
        if (units + character.units > position.character) break;
        units += character.units;
        offset += character.bytes;
    }
    return offset;
}

Position positionOfOffset(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    Position position;
    std::size_t current = 0;
    while (current < offset) {
        const char c = text[current];
        if (isLineEnd(c)) {
            if (c == '\r' && current + 1 < text.size() && text[current + 1] == '\n') {
                if (current + 1 == offset) break;  // between "\r" and "\n": still this line
                ++current;
            }
            ++current;
            ++position.line;
            position.character = 0;
            continue;
        }
        const Character character = characterAt(text, current);
        // An offset inside a multibyte character stops the walk at that character's start.
        if (current + character.bytes > offset) break;
        current += character.bytes;
        position.character += character.units;
    }
    return position;
}

void replaceRange(std::string& text, Position start, Position end, std::string_view replacement) {
    std::size_t from = offsetOfPosition(text, start);
    std::size_t to = offsetOfPosition(text, end);
    // Swapping the offsets makes reversed ranges replace the same text as ordered ones.
    if (to < from) std::swap(from, to);
    text.replace(from, to - from, replacement);
}

}  // namespace vortel::lsp
