/*
 * Checks that comments starting with ';' are cut while semicolons inside quoted strings are kept,
 * with the open-string state carried from one line to the next. Also checks how "#include" and
 * "#imacros" lines give a file name and how a "#define" line is recognised. Keywords match in any
 * case but must start at the first column and be followed by a space, not a tab.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preprocessor/comment_removal.h"
#include "preprocessor/source_lines.h"

namespace vortel {
namespace {

struct CommentCase {
    const char* what;
    // Lines are fed in order through one shared string state.
    std::vector<std::string> lines;  // consecutive lines of one file
    std::vector<std::string> expected;
};

// The cut keeps everything before the semicolon, blanks included, so "start: ; hi" leaves "start:
// ".
TEST(PreprocessorCommentRemoval, StringStateCarriesAcrossLines) {
    const std::vector<CommentCase> cases = {
        {"comment only", {"; note", ";"}, {"", ""}},
        {"blank before the comment stays", {"start: ; hi"}, {"start: "}},
        {"semicolon inside an apostrophe string", {"db 'a;b' ; note"}, {"db 'a;b' "}},
        {"apostrophe inside a double-quoted string", {"db \"a'b;\" ; c"}, {"db \"a'b;\" "}},
        {"double quote switches an apostrophe string, closing apostrophe opens a new one",
         {"db 'say \"hi\" now' ; kept", "next ; kept too", "x ' ; cut", "y ; cut"},
         {"db 'say \"hi\" now' ; kept", "next ; kept too", "x ' ", "y "}},
        {"an open double-quoted string runs on", {"db \"open ; kept", "\" ; cut"},
         {"db \"open ; kept", "\" "}},
        {"apostrophe does not close a double-quoted string", {"db \"it's ; kept", "'\" ;x"},
         {"db \"it's ; kept", "'\" "}},
    };
    for (const CommentCase& c : cases) {
        // A fresh state per case; within a case it persists, so a string left open on one line
        // still protects the next line's semicolons.
        StringState strings;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            std::string line = c.lines[i];
            removeComment(line, strings);
            EXPECT_EQ(line, c.expected[i]) << c.what << ", line " << i + 1;
        }
    }
}

struct DirectiveCase {
    const char* line;
    bool isDirective;
    const char* name;
    bool macrosOnly;
};

TEST(PreprocessorIncludeDirective, RecognisesKeywordAndName) {
    // An unquoted name stops at the first blank; a name in ' or " may hold blanks or the other
    // quote mark, and an unclosed quote runs to the end of the line. "#include " is still a
    // directive with an empty name, and only "#imacros" sets macrosOnly.
    const std::vector<DirectiveCase> cases = {
        {"#include lib.s", true, "lib.s", false},
        {"#INCLUDE lib.s", true, "lib.s", false},
        {"#Include lib.s", true, "lib.s", false},
        {"#imacros defs.s", true, "defs.s", true},
        {"#IMacros defs.s", true, "defs.s", true},
        {"#include    spaced.s  tail", true, "spaced.s", false},
        {"#include 'my file.s' rest", true, "my file.s", false},
        {"#include \"my file.s\"rest", true, "my file.s", false},
        {"#include \"open name", true, "open name", false},
        {"#include 'a\"b' x", true, "a\"b", false},
        {"#include ", true, "", false},
        {"#include", false, "", false},
        {"#include\tlib.s", false, "", false},
        {"#includes lib.s", false, "", false},
        {" #include lib.s", false, "", false},
        {"#define X 1", false, "", false},
    };
    for (const DirectiveCase& c : cases) {
        const auto directive = parseIncludeDirective(c.line);
        ASSERT_EQ(directive.has_value(), c.isDirective) << c.line;
        if (!directive) continue;
        EXPECT_EQ(directive->name, c.name) << c.line;
        EXPECT_EQ(directive->macrosOnly, c.macrosOnly) << c.line;
    }
}

TEST(PreprocessorDefinitionLine, KeywordInAnyCaseFollowedByASpace) {
    // As with includes, the keyword ignores case and needs exactly a following space: "#define "
    // matches, while "#define" alone or followed by a tab does not.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"#define X 1", true}, {"#DeFiNe X", true},   {"#define ", true},
        {"#define", false},    {"#defines x", false}, {"#define\tX 1", false},
        {"define X", false},   {"#defin X", false},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(isDefinitionLine(line), expected) << line;
}

}  // namespace
}  // namespace vortel
