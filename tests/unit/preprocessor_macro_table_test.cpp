/*
 * Checks MacroTable's index lookup against a linear reference that tries every name in table order
 * at each text position, then covers exact-name lookup, warnings for names that contain other
 * names, and the splitting of a call's arguments at top-level commas. Both match tests build the
 * same table from a name list and compare entry and end position at every offset, first on
 * hand-picked overlaps and then on random names over two letters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "preprocessor/macro_collection.h"
#include "preprocessor/macro_expansion.h"
#include "preprocessor/macro_table.h"

namespace vortel {
namespace {

// Only the name is set; the entries keep the order of the vector, which the reference relies on
// for its entry numbers.
MacroTable tableOf(const std::vector<std::string>& names) {
    MacroTable table;
    for (const std::string& name : names) {
        MacroDefinition definition;
        definition.name = name;
        table.add(std::move(definition));
    }
    return table;
}

// The rule the index must reproduce: the first entry, in table order, whose
// name occurs at the position.
std::optional<MacroMatch> firstInTableOrder(const std::vector<std::string>& names,
                                            std::string_view text, std::size_t position) {
    // The earliest entry wins even when a later, longer name also matches: with {"ld", "ldx"} at
    // the start of "ldx" the result is entry 0 ending at 2.
    for (std::uint32_t entry = 0; entry < names.size(); ++entry) {
        const TextMatch match = matchTextAt(text, position, names[entry]);
        if (match.matched) return MacroMatch{entry, match.end};
    }
    return std::nullopt;
}

TEST(PreprocessorMacroTable, IndexGivesFirstMatchInTableOrder) {
    const std::vector<std::vector<std::string>> tables = {
        {"ld", "ldx", "l", "x", "dx", "ldxy"},
        {"ldxy", "ldx", "ld", "l"},
        {"AB", "ab", "b", "\x81", "a\xff"},
        {"abcd", "bc", "bcx", "c", "abce", "cab"},
        {"aaa", "a", "aa", "aaaa"},
    };
    // Includes an empty text, high bytes and case variants; matching is case-sensitive, so in
    // "AbAB" only "AB" at offset 2 matches.
    const std::vector<std::string> texts = {
        "ldxy ldx ld l x", "xldxyx", "AbAB ab \x81" "a\xff" "b", "", "l", "dx",
        "abcabce abcd bcx cabcd", "aaaaaa", "abcx aab",
    };
    for (const auto& names : tables) {
        const MacroTable table = tableOf(names);
        for (const std::string& text : texts) {
            std::vector<std::optional<MacroMatch>> matches;
            table.firstMatches(text, matches);
            // One slot per text byte, so an empty text gives an empty result.
            ASSERT_EQ(matches.size(), text.size());
            for (std::size_t position = 0; position < text.size(); ++position) {
                const auto expected = firstInTableOrder(names, text, position);
                const auto& actual = matches[position];
                ASSERT_EQ(actual.has_value(), expected.has_value())
                    << "text '" << text << "' at " << position << " with " << names.front();
                if (!expected) continue;
                EXPECT_EQ(actual->entry, expected->entry) << text << " at " << position;
                EXPECT_EQ(actual->end, expected->end) << text << " at " << position;
            }
        }
    }
}

// Names over a two-letter alphabet overlap in every way a fallback can go wrong.
TEST(PreprocessorMacroTable, IndexAgreesWithTableOrderOnOverlappingNames) {
    // A fixed seed makes every round repeat exactly.
    std::mt19937 random(7);
    const auto randomWord = [&](std::size_t maxLength) {
        std::string word(1 + random() % maxLength, 'a');
        for (char& c : word) c = static_cast<char>('a' + random() % 2);
        return word;
    };
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> names;
        std::set<std::string> seen;
        // The set skips repeated words so that each name has one entry; two letters and lengths up
        // to 5 give 62 possible words, so twelve distinct ones are always found.
        while (names.size() < 12) {
            std::string name = randomWord(5);
            if (seen.insert(name).second) names.push_back(name);
        }
        const MacroTable table = tableOf(names);
        const std::string text = randomWord(40);
        std::vector<std::optional<MacroMatch>> matches;
        table.firstMatches(text, matches);
        for (std::size_t position = 0; position < text.size(); ++position) {
            const auto expected = firstInTableOrder(names, text, position);
            ASSERT_EQ(matches[position].has_value(), expected.has_value()) << text << " " << position;
            if (!expected) continue;
            EXPECT_EQ(matches[position]->entry, expected->entry) << text << " " << position;
            EXPECT_EQ(matches[position]->end, expected->end) << text << " " << position;
        }
    }
}

TEST(PreprocessorMacroTable, MatchTextAtNeedsTheWholePattern) {
    // The end is one past the last matched byte: "bc" at offset 1 in "abc" ends at 3.
    EXPECT_TRUE(matchTextAt("abc", 1, "bc").matched);
    EXPECT_EQ(matchTextAt("abc", 1, "bc").end, 3u);
    EXPECT_FALSE(matchTextAt("abc", 2, "cd").matched);
    EXPECT_FALSE(matchTextAt("abc", 0, "B").matched);
    // A start past the end of the text fails even for an empty pattern.
    EXPECT_FALSE(matchTextAt("abc", 4, "").matched);
}

TEST(PreprocessorMacroTable, ContainsExactNamesOnly) {
    const MacroTable table = tableOf({"ld", "ldx"});
    // Only whole, same-case names are members; prefixes, extensions and case variants are not.
    EXPECT_TRUE(table.contains("ld"));
    EXPECT_TRUE(table.contains("ldx"));
    EXPECT_FALSE(table.contains("l"));
    EXPECT_FALSE(table.contains("LD"));
    EXPECT_FALSE(table.contains("ldxy"));
}

TEST(PreprocessorNestedNames, OneWarningPerNameThatHoldsAnother) {
    // "ldx" and "xldld" contain "ld" and "abc" contains "b"; "Ld" differs in case and counts as no
    // match. "xldld" holds "ld" twice but is warned about once.
    const MacroTable table = tableOf({"ld", "ldx", "xldld", "b", "abc", "Ld"});
    std::ostringstream out;
    Diagnostics diagnostics{&out};
    warnNestedMacroNames(table, diagnostics);
    const std::string warning = "\nWarning: Macro name contains another macro name.\n";
    EXPECT_EQ(out.str(), warning + "ldx\n" + warning + "xldld\n" + warning + "abc\n");
    EXPECT_EQ(diagnostics.warningCount, 3);
}

struct ArgumentCase {
    std::string line;
    std::vector<std::string> arguments;
    std::size_t end;
};

TEST(PreprocessorArguments, SplitAtTopLevelCommas) {
    // Commas inside nested parentheses do not split, blanks after a comma stay (" (2,3)"), and end
    // is the index just past the closing parenthesis or the line length when it never closes;
    // "f()" gives one empty argument.
    const std::vector<ArgumentCase> cases = {
        {"sum(1, (2,3))", {"1", " (2,3)"}, 13},
        {"f(a)rest", {"a"}, 4},
        {"f((a,b),c) x", {"(a,b)", "c"}, 10},
        {"f(g(h(1,2)),3)", {"g(h(1,2))", "3"}, 14},
        {"f(a,b", {"a", "b"}, 5},
        {"f(a,(b", {"a", "(b"}, 6},
        {"f()", {""}, 3},
        {"f(", {""}, 2},
        {"f(,)", {"", ""}, 4},
    };
    for (const ArgumentCase& c : cases) {
        // Splitting starts just after the call's opening parenthesis.
        const ArgumentList list = splitArguments(c.line, c.line.find('(') + 1);
        EXPECT_EQ(std::vector<std::string>(list.arguments.begin(), list.arguments.end()),
                  c.arguments)
            << c.line;
        EXPECT_EQ(list.end, c.end) << c.line;
    }
}

}  // namespace
}  // namespace vortel
