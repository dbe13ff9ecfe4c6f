// Symbol references in expressions: the indexed lookup must give exactly what
// a scan of every record in table order gives, names that hold operator
// characters included.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "symbols/assembly_state.h"
#include "expr/expression.h"
#include "expr/symbol_reference.h"

namespace vortel {
namespace {

// The matching rule written out independently: a stored name with its trailing
// blank, compared character by character; the blank may stand for any name
// delimiter.
bool referenceMatch(std::string_view text, std::size_t start, const std::string& stored) {
    // The set is built with an explicit length of 18 so the leading NUL stays in it, since a plain
    // literal would end at that NUL.
    const std::string delimiters(std::string_view("\0,+-/%*|&!^<>@)(: ", 18));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Past the end of the text the character reads as NUL, which is a delimiter, so a name
        // that ends the text still matches.
        const char c = start + i < text.size() ? text[start + i] : '\0';
        // Only ASCII A to Z fold to lower case, and only in the text. Stored names are compared as
        // they are, so 0xC9 never matches 0xE9.
        const char folded = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        // The stored name's last character, its blank, matches any delimiter, and this test comes
        // before the exact compare. For stored "a " against text "a+b", the '+' at offset 1 ends
        // the match.
        if (i + 1 == stored.size() && delimiters.find(c) != std::string::npos) return true;
        if (folded != stored[i]) return false;
    }
    // An empty stored name never matches.
    return false;
}

// Scans records from index 0, builtins included, and returns the first match, so earlier records
// shadow later ones.
std::optional<std::uint32_t> linearLookup(const SymbolTable& symbols, std::string_view text,
                                          std::size_t start) {
    for (std::uint32_t i = 0; i < symbols.count(); ++i)
        if (referenceMatch(text, start, symbols[i].name)) return i;
    return std::nullopt;
}

// Reserves room for the builtins plus all labels, then appends the labels after the builtins, so
// label i sits at index BUILTIN_SYMBOLS + i.
AssemblyState makeState(const std::vector<std::string>& labels) {
    AssemblyState state;
    state.symbols.allocate(static_cast<std::uint32_t>(BUILTIN_SYMBOLS + labels.size()));
    state.symbols.addBuiltinSymbols();
    for (const std::string& label : labels) state.symbols.appendLabel(label);
    return state;
}

// Label sets in which names overlap, hold operator characters, or shadow each
// other depending on their order.
const std::vector<std::vector<std::string>> TRICKY_TABLES = {
    {"a+b", "a", "b", "a+b+c", "+5", "x(1)", "q-", "(", "a,b", "t0x", "sp2", "\t", "\tx"},
    {"a", "a+b", "a+b+c", "b+c", "c", "~", "~x", "x~", "-", "1a", "r0+", "\xe9t\xe9", "l@b"},
    {"a+b+c", "a+b", "a", "loop", "loop2", "loop-1", "zero+1", "#x", "$y", "%z", "x)"},
};

// The texts cover prefixes, case changes, delimiters after names, an embedded NUL, and words such
// as pc, status and r31 that no label in the tables holds.
const std::vector<std::string> TRICKY_TEXTS = {
    "a+b", "a+b+c", "A+B+C+d", "a+b,c", "a+bc", "a", "A", "ab", "+5", "+5+", "x(1)", "x(1)+1",
    "q-", "q--", "q-1", "(", "((", "a,b", "a,b,c", "t0x", "t0", "sp2", "sp2)", "sp", "\t",
    "\tx", "\t x", "~", "~x", "x~", "-", "--", "1a", "r0+", "r0+1", "r0", "\xe9t\xe9",
    "\xc9T\xc9", "l@b", "l@bb", "loop", "loop2", "loop-1", "loop-12", "LOOP:", "zero+1",
    "zero+2", "#x", "$y", "%z", "x)", "x))", "b+c", "c", "pc", "status", "r31", "r3",
    std::string("a\0b", 3), "a b", "a:b", "loop~1",
};

TEST(ExpressionSymbolLookup, MatchesTheLinearFirstMatchOnTrickyNames) {
    for (const auto& labels : TRICKY_TABLES) {
        AssemblyState state = makeState(labels);
        for (const std::string& text : TRICKY_TEXTS) {
            // Every start offset is tried, so references that begin inside a text are covered as
            // well.
            for (std::size_t start = 0; start < text.size(); ++start) {
                const auto expected = linearLookup(state.symbols, text, start);
                std::size_t position = start;
                std::uint32_t index = 0;
                const DiagnosticCode code = findSymbolReference(state, text, position, index);
                const std::string where = "text \"" + text + "\" at " + std::to_string(start);
                // The lookup must succeed exactly when the scan finds a record.
                ASSERT_EQ(code == DIAG_OK, expected.has_value()) << where;
                if (!expected) {
                    EXPECT_EQ(code, DIAG_SYMBOL_NOT_DEFINED) << where;
                    // On a miss, the position must stay where the search began.
                    EXPECT_EQ(position, start) << where;
                    continue;
                }
                EXPECT_EQ(index, *expected) << where;
                // Stored names keep their trailing blank, so the position lands just after the
                // name. For "a+b " at offset 0, it is 3.
                EXPECT_EQ(position, start + state.symbols[*expected].name.size() - 1) << where;
            }
        }
    }
}

// Compares at offset 0 against stored names written with their trailing blank.
TEST(ExpressionSymbolLookup, MatchExpressionNameFollowsTheRule) {
    for (const std::string& text : TRICKY_TEXTS)
        for (const char* stored : {"a+b ", "a ", "sp2 ", "loop ", "( ", "\t "})
            EXPECT_EQ(matchExpressionName(text, 0, stored), referenceMatch(text, 0, stored))
                << text << " / " << stored;
}

// In first, 'a' (1) matches before 'a+b' because '+' is a delimiter, and '+b' then adds 'b' (2),
// giving 3. In second, the record 'a+b' (100) comes first and takes the whole text.
TEST(ExpressionSymbolLookup, EarlierRecordsWinOverLongerNames) {
    // "a" before "a+b": the text "a+b" is the label "a" plus the label "b".
    AssemblyState first = makeState({"a", "a+b", "b"});
    first.symbols[BUILTIN_SYMBOLS].value = 1;
    first.symbols[BUILTIN_SYMBOLS + 1].value = 100;
    first.symbols[BUILTIN_SYMBOLS + 2].value = 2;
    AssemblyState second = makeState({"a+b", "a", "b"});
    second.symbols[BUILTIN_SYMBOLS].value = 100;
    second.symbols[BUILTIN_SYMBOLS + 1].value = 1;
    second.symbols[BUILTIN_SYMBOLS + 2].value = 2;
    for (AssemblyState* state : {&first, &second}) {
        // Labels are marked known so the evaluation can use their values.
        for (std::uint32_t i = BUILTIN_SYMBOLS; i < state->symbols.count(); ++i)
            state->symbols[i].known = true;
        // The error flag is cleared before each evaluation, because the check that follows reads
        // it.
        state->exprError = false;
        std::size_t position = 0;
        const std::uint32_t value = evaluateExpression(*state, "a+b", position);
        EXPECT_FALSE(state->exprError);
        EXPECT_EQ(value, state == &first ? 3u : 100u);
    }
}

TEST(ExpressionSymbolLookup, IndexOfFoldedFoldsOnlyTheText) {
    // The searched character is folded, so 'F' is found as 'f' at index 15.
    EXPECT_EQ(indexOfFolded("0123456789abcdef", 16, 'F'), 15u);
    // Searching only the first 10 characters misses 'a' and returns the searched length.
    EXPECT_EQ(indexOfFolded("0123456789abcdef", 10, 'a'), 10u);  // not a decimal digit
    // The table's leading NUL is searched like any other character.
    EXPECT_EQ(indexOfFolded(NAME_DELIMITERS, NAME_DELIMITERS.size(), '\0'), 0u);
    EXPECT_EQ(indexOfFolded(NAME_DELIMITERS, NAME_DELIMITERS.size(), ':'), 16u);
    EXPECT_EQ(indexOfFolded(NAME_DELIMITERS, NAME_DELIMITERS.size(), '~'), 17u);
}

TEST(ExpressionSymbolLookup, ManyLabelsStayFast) {
    constexpr std::uint32_t LABELS = 100000;
    std::vector<std::string> labels;
    labels.reserve(LABELS);
    for (std::uint32_t i = 0; i < LABELS; ++i) labels.push_back("label" + std::to_string(i));
    AssemblyState state = makeState(labels);
    std::ostringstream console;
    // Diagnostics go to a string stream instead of the console.
    state.diagnostics.out = &console;

    const auto start = std::chrono::steady_clock::now();
    std::uint64_t sum = 0;
    // Every seventh label is referenced, with the first name capitalised so that folding is
    // exercised.
    for (std::uint32_t i = 0; i < LABELS; i += 7) {
        // Each referenced label takes its index as its value, so the sum is nonzero from i = 7 on.
        state.symbols[BUILTIN_SYMBOLS + i].value = i;
        state.exprError = false;
        const std::string text =
            "Label" + std::to_string(i) + "+label" + std::to_string(LABELS - 1 - i);
        std::size_t position = 0;
        sum += evaluateExpression(state, text, position);
        ASSERT_FALSE(state.exprError) << text;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GT(sum, 0u);
    // A scan of every record per reference takes minutes here.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

}  // namespace
}  // namespace vortel
