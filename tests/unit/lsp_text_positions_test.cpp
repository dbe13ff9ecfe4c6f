/*
 * Tests conversion between LSP positions, counted in lines and UTF-16 units, and byte offsets into
 * UTF-8 text, and the DocumentStore that applies an editor's changes. replaceRange edits text in
 * place for a position range. positionOfOffset and offsetOfPosition map between the two forms.
 * DocumentStore keys each open document by the path its file URI decodes to, and exposes the
 * documents through snapshot().
 */
#include <gtest/gtest.h>

#include <string>

#include "lsp/document_store.h"
#include "lsp/text_positions.h"

namespace vortel::lsp {
namespace {

// "é" is two bytes and one UTF-16 unit, "€" three bytes and one unit, "😀"
// four bytes and two units (a surrogate pair).
constexpr const char* E_ACUTE = "\xC3\xA9";
constexpr const char* EURO = "\xE2\x82\xAC";
constexpr const char* GRIN = "\xF0\x9F\x98\x80";

struct EditCase {
    const char* label;
    std::string text;
    Position start;
    Position end;
    std::string replacement;
    std::string expected;
};

// Each of "\n", "\r\n" and "\r" ends a line. A position past the line's end means the end before
// its break, and one past the last line means the end of the text. Invalid or cut-off bytes count
// one unit each. Start after end removes the same span as the ordered range, so {0,3}..{0,1}
// deletes "bc".
TEST(ReplaceRange, CountsUtf16UnitsWithinALine) {
    const std::string e = E_ACUTE, euro = EURO, grin = GRIN;
    const EditCase cases[] = {
        {"ascii insert", "abc", {0, 1}, {0, 1}, "X", "aXbc"},
        {"after a two-byte character", "h" + e + "llo", {0, 2}, {0, 3}, "L", "h" + e + "Llo"},
        {"replacing a two-byte character", "h" + e + "llo", {0, 1}, {0, 2}, "e", "hello"},
        {"after a three-byte character", euro + "5", {0, 1}, {0, 2}, "6", euro + "6"},
        {"after a surrogate pair", "a" + grin + "b", {0, 3}, {0, 4}, "c", "a" + grin + "c"},
        {"deleting a surrogate pair", "a" + grin + "b", {0, 1}, {0, 3}, "", "ab"},
        {"inside a surrogate pair means its start", "a" + grin + "b", {0, 2}, {0, 2}, "|",
         "a|" + grin + "b"},
        {"second line", "l0\n" + e + "x\n", {1, 1}, {1, 2}, "y", "l0\n" + e + "y\n"},
        {"across lines", "ab\ncd\nef", {0, 1}, {2, 1}, "-", "a-f"},
        {"crlf lines", "ab\r\ncd", {1, 0}, {1, 1}, "C", "ab\r\nCd"},
        {"cr lines", "ab\rcd", {1, 1}, {1, 2}, "D", "ab\rcD"},
        {"past the line's end means its end", "ab\r\ncd", {0, 99}, {0, 99}, "!", "ab!\r\ncd"},
        {"past the last line means the end", "ab", {7, 3}, {9, 0}, "!", "ab!"},
        {"start after end", "abcd", {0, 3}, {0, 1}, "", "ad"},
        {"invalid UTF-8 counts a unit a byte", "a\xFF\xFEz", {0, 3}, {0, 4}, "Z", "a\xFF\xFEZ"},
        {"cut sequence at the end", "a\xE2\x82", {0, 2}, {0, 3}, "", "a\xE2"},
        {"empty text", "", {0, 0}, {0, 0}, "new", "new"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = c.text;
        replaceRange(text, c.start, c.end, c.replacement);
        EXPECT_EQ(text, c.expected);
    }
}

struct OffsetCase {
    std::size_t offset;
    Position position;
};

TEST(PositionOfOffset, IsTheInverseOnCharacterBoundaries) {
    // Byte layout: "a" 0, pair 1-4, two-byte character 5-6, "\r" 7, "\n" 8, "x" 9, three-byte
    // character 10-12, "\r" 13, "y" 14, size 15. Offset 5 is (0,3) because "a" counts 1 unit and
    // the pair 2. Offset 13 is (1,2), and 99 clamps to the end at (2,1).
    const std::string text = std::string("a") + GRIN + E_ACUTE + "\r\nx" + EURO + "\ry";
    const OffsetCase cases[] = {
        {0, {0, 0}}, {1, {0, 1}}, {3, {0, 1}},  // inside the pair: its start
        {5, {0, 3}}, {7, {0, 4}}, {8, {0, 4}},  // between "\r" and "\n"
        {9, {1, 0}}, {10, {1, 1}}, {13, {1, 2}}, {14, {2, 0}}, {15, {2, 1}}, {99, {2, 1}},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.offset);
        const Position position = positionOfOffset(text, c.offset);
        EXPECT_EQ(position.line, c.position.line);
        EXPECT_EQ(position.character, c.position.character);
        // Offsets 3 and 8 share a position with 1 and 7, so they would map back there, and offsets
        // past the end clamp. All three are left out of the round trip.
        if (c.offset <= text.size() && c.offset != 3 && c.offset != 8) {
            EXPECT_EQ(offsetOfPosition(text, position), c.offset);
        }
    }
}

Json change(int startLine, int startCharacter, int endLine, int endCharacter, const std::string& text) {
    return {{"range", {{"start", {{"line", startLine}, {"character", startCharacter}}},
                       {"end", {{"line", endLine}, {"character", endCharacter}}}}},
            {"text", text}};
}

// In "x<pair>y", units are x 0, pair 1-2 and y 3, so the first change replaces "y". The second
// then replaces "x". The third inserts at the start of the empty line after "\n". Documents are
// found in the snapshot by path, not by URI.
TEST(DocumentStore, AppliesTheChangesOfOneEditInOrder) {
    DocumentStore store;
    store.open("file:///w/a.asm", std::string("x") + GRIN + "y\n", 1);
    // The second change's positions already see the first one's text.
    const Json changes = {change(0, 3, 0, 4, "Y"), change(0, 0, 0, 1, E_ACUTE), change(1, 0, 1, 0, "z")};
    ASSERT_TRUE(store.change("file:///w/a.asm", changes, 2));
    const OpenDocument& document = store.snapshot().documents.at("/w/a.asm");
    EXPECT_EQ(document.text, std::string(E_ACUTE) + GRIN + "Y\nz");
    EXPECT_EQ(document.version, 2);
    EXPECT_EQ(document.path, "/w/a.asm");

    // An entry without a range replaces the whole text.
    const Json whole = {{{"text", "all new"}}};
    ASSERT_TRUE(store.change("file:///w/a.asm", whole, 3));
    EXPECT_EQ(store.snapshot().documents.at("/w/a.asm").text, "all new");
}

TEST(DocumentStore, ABadChangeLeavesTheDocumentAsItWas) {
    DocumentStore store;
    store.open("file:///w/a.asm", "abc", 1);
    const std::uint64_t generation = store.snapshot().generation;
    // The first change is valid and the second's range is malformed. The whole edit is rejected:
    // neither text, version nor generation moves, so even the first change is not kept.
    const Json changes = {change(0, 0, 0, 1, "X"), {{"range", {{"start", "nowhere"}}}, {"text", "?"}}};
    EXPECT_THROW(store.change("file:///w/a.asm", changes, 2), RequestError);
    EXPECT_EQ(store.snapshot().documents.at("/w/a.asm").text, "abc");
    EXPECT_EQ(store.versionOf("file:///w/a.asm"), 1);
    EXPECT_EQ(store.snapshot().generation, generation);
}

TEST(DocumentStore, KnowsDocumentsByTheFileTheirUriNames) {
    DocumentStore store;
    // Changing a document that is not open returns false instead of throwing.
    EXPECT_FALSE(store.change("file:///w/b.asm", Json::array(), 1));
    store.open("file:///w/a%20b.asm", "x", 4);
    // Percent-decoding makes "a%20b" and "a b" name the same file and so the same document.
    EXPECT_TRUE(store.isOpen("file:///w/a b.asm"));
    EXPECT_EQ(store.versionOf("file:///w/a%20b.asm"), 4);
    store.open("untitled:Untitled-1", "y", 1);
    // A URI that is not a file URI keeps the URI itself as its key, with an empty path.
    EXPECT_EQ(store.snapshot().documents.at("untitled:Untitled-1").path, "");
    EXPECT_TRUE(store.close("file:///w/a%20b.asm"));
    // Closing an already closed document returns false, leaving only the untitled document open.
    EXPECT_FALSE(store.close("file:///w/a%20b.asm"));
    EXPECT_EQ(store.snapshot().documents.size(), 1u);
}

}  // namespace
}  // namespace vortel::lsp
