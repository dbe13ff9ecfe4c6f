// The preprocessor's fast paths against plain references: macro names found by
// trying every entry at every position in table order, with tables too large
// for the direct transition table as well as small ones; comment removal walked
// character by character.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "preprocessor/comment_removal.h"
#include "preprocessor/macro_table.h"

namespace vortel {
namespace {

std::optional<MacroMatch> firstInTableOrder(const std::vector<std::string>& names,
                                            std::string_view text, std::size_t position) {
    for (std::uint32_t entry = 0; entry < names.size(); ++entry) {
        const TextMatch match = matchTextAt(text, position, names[entry]);
        if (match.matched)
            return MacroMatch{entry, match.end};
    }
    return std::nullopt;
}

std::string randomWord(std::mt19937& random, std::string_view alphabet, std::size_t minLength,
                       std::size_t maxLength) {
    std::string word(minLength + random() % (maxLength - minLength + 1), ' ');
    for (char& c : word)
        c = alphabet[random() % alphabet.size()];
    return word;
}

void expectTableOrder(const std::vector<std::string>& names,
                      const std::vector<std::string>& texts) {
    MacroTable table;
    for (const std::string& name : names) {
        MacroDefinition definition;
        definition.name = name;
        table.add(std::move(definition));
    }
    std::vector<std::optional<MacroMatch>> matches;
    for (const std::string& text : texts) {
        table.firstMatches(text, matches);
        bool any = false;
        for (std::size_t position = 0; position < text.size(); ++position) {
            const auto expected = firstInTableOrder(names, text, position);
            any = any || expected.has_value();
            ASSERT_EQ(matches[position].has_value(), expected.has_value())
                << text << " " << position;
            if (!expected)
                continue;
            ASSERT_EQ(matches[position]->entry, expected->entry) << text << " " << position;
            ASSERT_EQ(matches[position]->end, expected->end) << text << " " << position;
        }
        // The quick test may let a line through, never hold one back.
        if (any) {
            ASSERT_TRUE(table.mayHoldName(text)) << text;
        }
    }
}

TEST(PerfMacroIndex, LargeTablesAgreeWithTableOrder) {
    std::mt19937 random(17);
    // Thousands of overlapping names make more nodes than the direct table holds.
    std::vector<std::string> names;
    std::set<std::string> seen;
    while (names.size() < 2500) {
        std::string name = randomWord(random, "abcd", 2, 9);
        if (seen.insert(name).second)
            names.push_back(name);
    }
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back(randomWord(random, "abcde ", 0, 60));
    expectTableOrder(names, texts);
    // The same names, fewer of them: the direct table takes over.
    names.resize(40);
    expectTableOrder(names, texts);
}

TEST(PerfMacroIndex, LongSharedRunsAgreeWithTableOrder) {
    // Every position starts a walk down a long chain of names: the walks give
    // up and the automaton finds them, in table order all the same.
    std::vector<std::string> names;
    for (std::size_t length = 30; length >= 1; --length) names.push_back(std::string(length, 'a'));
    names.push_back("ab");
    names.push_back("b");
    expectTableOrder(names, {std::string(60, 'a'), std::string(40, 'a') + "b" + std::string(20, 'a'),
                             "a ab aab b", ""});
    std::reverse(names.begin(), names.end());
    expectTableOrder(names, {std::string(60, 'a'), "baaab"});
}

TEST(PerfMacroIndex, LinesWithoutANameStartAreLetThroughUntouched) {
    MacroTable table;
    for (const char* name : {"QRR3", "QADU", "x\xe9"}) {
        MacroDefinition definition;
        definition.name = name;
        table.add(std::move(definition));
    }
    EXPECT_FALSE(table.mayHoldName("    addu t0, t1, t2 ; qrr3"));
    EXPECT_FALSE(table.mayHoldName(""));
    EXPECT_TRUE(table.mayHoldName("    QRR3(addu,t0,t1,t2)"));
    EXPECT_TRUE(table.mayHoldName("Qx")); // a start byte is enough to look
    EXPECT_TRUE(table.mayHoldName("db 'x'"));
}

// Comment removal one character at a time, every character through every test.
void referenceRemoveComment(std::string& line, StringState& strings) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (strings.inString && c == strings.quote) {
            strings.inString = false;
        } else if (c == '"') {
            strings.inString = true;
            strings.quote = '"';
        } else if (c == '\'' && !strings.inString) {
            strings.inString = true;
            strings.quote = '\'';
        } else if (c == ';' && !strings.inString) {
            line.resize(i);
            return;
        }
    }
}

TEST(PerfCommentRemoval, AgreesWithTheCharacterWalkAcrossLines) {
    std::mt19937 random(23);
    for (int file = 0; file < 200; ++file) {
        StringState fast;
        StringState reference;
        for (int lineNumber = 0; lineNumber < 30; ++lineNumber) {
            // Mostly text, with quotes of both kinds and semicolons in between.
            std::string line = randomWord(random, "ab ;\"'xyz,.\t\xe9", 0, 40);
            std::string expected = line;
            removeComment(line, fast);
            referenceRemoveComment(expected, reference);
            ASSERT_EQ(line, expected) << "file " << file << ", line " << lineNumber;
            ASSERT_EQ(fast.inString, reference.inString) << "file " << file;
            if (reference.inString) {
                ASSERT_EQ(fast.quote, reference.quote) << "file " << file;
            }
        }
    }
}

} // namespace
} // namespace vortel
