// Semantic tokens, decoded back from LSP's relative encoding: what each word
// of a few lines is, by what the program defines and the slot it stands in.

#include <set>
#include <vector>

#include "tests/unit/lsp_feature_fixture.h"

namespace vortel::lsp::testing {
namespace {

using SemanticTokens = FeatureTest;

// One token after decoding, with an absolute line and start column in place of the deltas, and its
// type and modifiers as names looked up in the legend.
struct Decoded {
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::string type;
    std::set<std::string> modifiers;
};

// Each token takes five integers: line delta, start delta, length, type index and modifier bits.
// The start delta counts from the previous token's start only when the line delta is zero, and
// otherwise from column 0. For example, after a token at (3, 10), the group (0, 4, ...) gives (3,
// 14) and the group (2, 4, ...) gives (5, 4).
std::vector<Decoded> decode(const Json& answer) {
    const Json legend = semanticTokensLegend();
    const Json& data = answer["data"];
    // A trailing group of fewer than five integers is reported here, and the loop bound leaves it
    // undecoded.
    EXPECT_EQ(data.size() % 5, 0u);
    std::vector<Decoded> tokens;
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
        const std::uint32_t deltaLine = data[i];
        line += deltaLine;
        start = deltaLine == 0 ? start + data[i + 1].get<std::uint32_t>() : data[i + 1].get<std::uint32_t>();
        Decoded token;
        token.line = line;
        token.start = start;
        token.length = data[i + 2];
        // at() throws on a type index past the end of the legend's list.
        token.type = legend["tokenTypes"].at(data[i + 3].get<std::size_t>());
        const std::uint32_t bits = data[i + 4];
        // Bit n of the modifier set stands for tokenModifiers[n].
        for (std::size_t bit = 0; bit < legend["tokenModifiers"].size(); ++bit)
            if ((bits >> bit) & 1) token.modifiers.insert(legend["tokenModifiers"][bit]);
        // Any bit at or above the legend's modifier count names a modifier the legend never
        // announced.
        EXPECT_EQ(bits >> legend["tokenModifiers"].size(), 0u) << "unannounced modifier";
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Matches only a token that starts exactly at the column, not one that merely covers it, and
// returns null if none does.
const Decoded* tokenAtColumn(const std::vector<Decoded>& tokens, std::uint32_t line,
                             std::uint32_t column) {
    for (const Decoded& token : tokens)
        if (token.line == line && token.start == column) return &token;
    return nullptr;
}

struct TokenCase {
    std::uint32_t line;
    const char* text;
    // Which occurrence of text on the line to look at, counting from 0, passed on to columnOf.
    int nth;
    const char* type;  // nullptr: no token there
    std::set<std::string> modifiers;
};

// Each case finds a word by its line and occurrence, then checks the token that starts there.
// Words the program defines carry "declaration" where they are defined and not where they are
// used. A constant set with "equ" is a readonly variable, and a name given to a register is a
// readonly register. The same name, v1, gets "defaultLibrary" or "vector" depending on the slot it
// fills in its line.
TEST_F(SemanticTokens, WordsByWhatTheProgramDefinesAndTheirSlot) {
    loadFixture();
    const std::vector<Decoded> tokens = decode(ask(semanticTokens, Json::object()));
    const std::vector<TokenCase> cases = {
        {0, "; test program", 0, "comment", {}},
        {1, "#define", 0, "keyword", {}},
        {1, "PUSH", 0, "macro", {}},
        {4, "size", 0, "variable", {"readonly", "declaration"}},
        {4, "equ", 0, "keyword", {}},
        {4, "16", 0, "number", {}},
        {5, "size", 0, "variable", {"readonly"}},
        {6, "ptr", 0, "register", {"readonly", "declaration"}},
        {6, "t0", 0, "register", {"defaultLibrary"}},
        {8, "start", 0, "function", {"declaration"}},
        {8, "lui", 0, "keyword", {}},
        {8, "t0", 0, "register", {"defaultLibrary"}},
        {8, "$8000", 0, "number", {}},
        {10, "PUSH", 0, "macro", {}},
        {11, "ptr", 0, "register", {"readonly"}},
        {11, "TWICE", 0, "macro", {}},
        {13, "start", 0, "function", {}},
        {16, "add.s", 0, "keyword", {}},
        {16, "f2", 0, "register", {"float"}},
        {18, "data", 0, "function", {"declaration"}},
        {19, "later", 0, "function", {}},
        // v1 by the slot it stands in.
        {20, "v1", 0, "register", {"defaultLibrary"}},
        {20, "v1", 1, "register", {"defaultLibrary"}},
        {22, "vadd", 0, "keyword", {}},
        {22, "v1", 0, "register", {"vector"}},
        {22, "v3", 0, "register", {"vector"}},
        {23, "v1", 0, "register", {"vector"}},
        {23, "t0", 0, "register", {"defaultLibrary"}},
        {24, "v1", 0, "register", {"defaultLibrary"}},
        {24, "v1", 1, "register", {"defaultLibrary"}},
        {29, "#include", 0, "keyword", {}},
        {29, "\"", 0, "string", {}},
        {30, "limit", 0, "variable", {"readonly"}},
        // Punctuation has no colour.
        {12, ",", 0, nullptr, {}},
    };
    for (const TokenCase& c : cases) {
        const std::uint32_t column = columnOf(c.line, c.text, c.nth);
        const Decoded* token = tokenAtColumn(tokens, c.line, column);
        if (c.type == nullptr) {
            EXPECT_EQ(token, nullptr) << "line " << c.line << " '" << c.text << "'";
            continue;
        }
        ASSERT_NE(token, nullptr) << "line " << c.line << " '" << c.text << "'";
        EXPECT_EQ(token->type, c.type) << "line " << c.line << " '" << c.text << "'";
        EXPECT_EQ(token->modifiers, c.modifiers) << "line " << c.line << " '" << c.text << "'";
        // A string or comment token covers more than the opening characters given as text, so its
        // length is not compared.
        if (c.text[0] != '"' && c.text[0] != ';') {
            EXPECT_EQ(token->length, std::string(c.text).size()) << c.text;
        }
    }
}

// The source line is x db "<pair>", 255 ; <comment>. After the pair's two units and the closing
// quote at 8, the comma is at 9 and the space at 10, so 255 begins at 11 and ';' at 15.
TEST_F(SemanticTokens, ColumnsAreUtf16AndTokensRunInOrder) {
    load(" org $80000000\n"
         "x db \"\xF0\x9F\x98\x80\", 255 ; \xC3\xA9t\xC3\xA9\n");
    const std::vector<Decoded> tokens = decode(ask(semanticTokens, Json::object()));
    // The string is 4 units (its quotes and a surrogate pair); 255 starts at 11.
    const Decoded* string = tokenAtColumn(tokens, 1, 5);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->type, "string");
    EXPECT_EQ(string->length, 4u);
    const Decoded* number = tokenAtColumn(tokens, 1, 11);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->type, "number");
    const Decoded* comment = tokenAtColumn(tokens, 1, 15);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->type, "comment");
    // The comment runs five UTF-16 units from ';' to the line's end, and each multibyte character
    // in it counts as one unit.
    EXPECT_EQ(comment->length, 5u);
    // Each token must lie on a later line than the one before it, or start at or after the
    // previous token's end.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const bool after = tokens[i].line > tokens[i - 1].line ||
                           tokens[i].start >= tokens[i - 1].start + tokens[i - 1].length;
        EXPECT_TRUE(after) << i;
    }
}

// "register" is not one of LSP's predefined token types, so the legend must announce it for a
// client to know it.
TEST_F(SemanticTokens, LegendAnnouncesTheCustomType) {
    const Json legend = semanticTokensLegend();
    std::set<std::string> types;
    for (const Json& type : legend["tokenTypes"]) types.insert(type);
    for (const char* type : {"function", "macro", "variable", "keyword", "register", "number",
                             "string", "comment"})
        EXPECT_EQ(types.count(type), 1u) << type;
    // The set collapses repeats, so equal sizes mean the legend lists no type twice.
    EXPECT_EQ(types.size(), legend["tokenTypes"].size());
}

}  // namespace
}  // namespace vortel::lsp::testing
