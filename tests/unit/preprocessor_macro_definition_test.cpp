/*
 * Checks how a "#define" line is split into a name, an optional parameter list and the offset
 * where the body starts, with malformed headers flagged, and how body text becomes a list of text,
 * parameter and line-break pieces. The header cases cover the edge rules: blanks inside the list
 * are dropped, so "a b" becomes "ab"; a space before "(" means there is no list; an unclosed list
 * still yields its parameters; an empty name or a backslash in a name or parameter marks the
 * header malformed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preprocessor/macro_definition.h"

namespace vortel {
namespace {

// One expected parse per line; body is the text from bodyStart to the end of the line, not a
// separate field.
struct HeaderCase {
    const char* line;
    const char* name;
    bool hasList;
    std::vector<std::string> parameters;
    const char* body;
    bool malformed;
};

TEST(PreprocessorDefinitionHeader, NameParametersAndBodyStart) {
    const std::vector<HeaderCase> cases = {
        {"#define ONE 1", "ONE", false, {}, "1", false},
        {"#define    sp    x y ", "sp", false, {}, "x y ", false},
        {"#define nobody", "nobody", false, {}, "", false},
        {"#define sum(a,b) a+b", "sum", true, {"a", "b"}, "a+b", false},
        {"#define f( a b , c )  x", "f", true, {"ab", "c"}, "x", false},
        {"#define f() x", "f", true, {""}, "x", false},
        {"#define f(a,) x", "f", true, {"a", ""}, "x", false},
        {"#define f(a", "f", true, {"a"}, "", false},
        {"#define f(a)", "f", true, {"a"}, "", false},
        {"#define f (a) x", "f", false, {}, "(a) x", false},
        {"#define g(a)(b) x", "g", true, {"a"}, "(b) x", false},
        {"#define f x\\", "f", false, {}, "x\\", false},
        {"#define ", "", false, {}, "", true},
        {"#define (a) x", "", true, {"a"}, "x", true},
        {"#define a\\b x", "a\\b", false, {}, "x", true},
        {"#define f(a\\) x", "f", true, {"a\\"}, "x", true},
        {"#define f(a\\", "f", true, {"a\\"}, "", true},
    };
    for (const HeaderCase& c : cases) {
        const std::string line = c.line;
        const DefinitionHeader header = parseDefinitionHeader(line);
        EXPECT_EQ(header.name, c.name) << c.line;
        EXPECT_EQ(header.hasParameterList, c.hasList) << c.line;
        EXPECT_EQ(header.parameters, c.parameters) << c.line;
        // Comparing the substring checks the offset itself; for "#define f(a" bodyStart must equal
        // the line length so that the body comes out empty.
        EXPECT_EQ(line.substr(header.bodyStart), c.body) << c.line;
        EXPECT_EQ(header.malformed, c.malformed) << c.line;
    }
}

TEST(PreprocessorDefinitionHeader, EmptyParameterIsFound) {
    EXPECT_TRUE(hasEmptyParameter(parseDefinitionHeader("#define f() x")));
    // The blank middle parameter counts as empty because blanks are dropped inside the list, so "
    // " becomes "".
    EXPECT_TRUE(hasEmptyParameter(parseDefinitionHeader("#define f(a, ,b) x")));
    EXPECT_FALSE(hasEmptyParameter(parseDefinitionHeader("#define f(a,b) x")));
    EXPECT_FALSE(hasEmptyParameter(parseDefinitionHeader("#define f x")));
}

// Parameter k shows as <k>, a line break as |.
std::string render(const std::vector<BodyPiece>& body) {
    std::string text;
    for (const BodyPiece& piece : body) {
        switch (piece.kind) {
        case BodyPieceKind::Text: text += piece.text; break;
        case BodyPieceKind::LineBreak: text += '|'; break;
        // Parameters are numbered from 1, so the first name in the list renders as <1>.
        case BodyPieceKind::Parameter: text.append("<").append(std::to_string(piece.parameter)).append(">"); break;
        }
    }
    return text;
}

struct BodyCase {
    const char* what;
    std::vector<std::string> parameters;
    std::string text;
    std::string expected;
    bool continued;
};

TEST(PreprocessorDefinitionBody, ParametersFoundAsPlainText) {
    // Names are found as plain substrings, not whole words: "x" inside "0x10" is replaced. Where
    // names overlap, the one listed first wins, so {"a","ab"} turns "ab" into "<1>b". A backslash
    // ends the line's part, drops what follows it, appends a break and returns true.
    const std::vector<BodyCase> cases = {
        {"plain text", {}, "li t0, 1", "li t0, 1", false},
        {"inside a number", {"x"}, "li t0, 0x10", "li t0, 0<1>10", false},
        {"first parameter in order wins", {"a", "ab"}, "ab a", "<1>b <1>", false},
        {"longer name listed first", {"ab", "a"}, "ab a", "<1> <2>", false},
        {"case-sensitive", {"a"}, "A a", "A <1>", false},
        {"backslash ends the line's part", {"x"}, "x\\ x ignored", "<1>|", true},
        {"high bytes stay literal", {"a"}, "\x81" "a\xff", "\x81<1>\xff", false},
    };
    for (const BodyCase& c : cases) {
        std::vector<BodyPiece> body;
        EXPECT_EQ(appendBodyLine(c.text, c.parameters, body), c.continued) << c.what;
        EXPECT_EQ(render(body), c.expected) << c.what;
    }
}

TEST(PreprocessorDefinitionBody, ContinuationLinesExtendOneBody) {
    const std::vector<std::string> parameters = {"r"};
    std::vector<BodyPiece> body;
    // Each line ending in a backslash returns true and adds a break to the same body; the blank
    // before the backslash stays, giving "1 |".
    EXPECT_TRUE(appendBodyLine("addiu r, r, 1 \\ comment", parameters, body));
    EXPECT_TRUE(appendBodyLine("nop\\", parameters, body));
    // A line with no backslash returns false, which ends the body.
    EXPECT_FALSE(appendBodyLine("sw r, 0(sp)", parameters, body));
    EXPECT_EQ(render(body), "addiu <1>, <1>, 1 |nop|sw <1>, 0(sp)");
}

}  // namespace
}  // namespace vortel
