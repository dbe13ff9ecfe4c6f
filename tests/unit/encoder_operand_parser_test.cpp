// The operand list: commas, strings, the "offset(base)" form, limits and the
// first operand that is not yet known.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "symbols/assembly_state.h"
#include "encoder/operand_parser.h"
#include "encoder/operands.h"

namespace vortel {
namespace {

// One parsed operand as its type tag and value; for a string the value is its length, so "'abc'"
// gives 3 and "''" gives 0.
struct Expected {
    std::uint16_t type;
    std::uint32_t value;
};

// maxCount is the limit handed to the parser, and code is the expected result, with 0 meaning
// success.
struct ParseCase {
    const char* line;
    int maxCount;
    DiagnosticCode code;
    std::vector<Expected> operands;  // checked only when the parse succeeds
};

// Short aliases keep each case of the table below on one line.
constexpr std::uint16_t NUM = OPERAND_NUMBER;
constexpr std::uint16_t STR = OPERAND_STRING;
constexpr std::uint16_t REG = OPERAND_REGISTER;
constexpr std::uint16_t IND = OPERAND_INDIRECT;
constexpr std::uint16_t C0 = OPERAND_COP0;

class OperandParserTest : public ::testing::Test {
protected:
    // Diagnostics go into the string stream. The table is sized for the built-in symbols plus
    // exactly the two labels added here. "loop" is known, while "later" gets a value but keeps its
    // default known flag, and the uncertainty test below treats it as not yet known.
    void SetUp() override {
        state.diagnostics.out = &console;
        state.symbols.allocate(BUILTIN_SYMBOLS + 2);
        state.symbols.addBuiltinSymbols();
        SymbolRecord& loop = state.symbols[state.symbols.appendLabel("loop")];
        loop.value = 0x80000400;
        loop.known = true;
        state.symbols[state.symbols.appendLabel("later")].value = 0x20;
    }

    std::ostringstream console;
    AssemblyState state;
    OperandList operands;
};

// An "offset(base)" operand fills two slots, a number and an indirect register, so "t0, 8(sp)"
// yields three operands and counts as three against maxCount; that is why the same text fails with
// a limit of 2. A lone "(4)" is a plain number. An empty or blank list succeeds with no operands,
// even with a limit of 0.
TEST_F(OperandParserTest, ParsesOperandListsAndRejectsBadOnes) {
    const std::vector<ParseCase> cases = {
        {"t0, 8(sp)", 3, 0, {{REG, 8}, {NUM, 8}, {IND, 29}}},
        {"t0, (sp)", 3, 0, {{REG, 8}, {IND, 29}}},
        {"t0, 4 (sp)", 3, 0, {{REG, 8}, {NUM, 4}, {IND, 29}}},
        {"t0,-4(SP)", 3, 0, {{REG, 8}, {NUM, 0xFFFFFFFC}, {IND, 29}}},
        {"t0, loop", 3, 0, {{REG, 8}, {NUM, 0x80000400}}},
        {"k0, status", 2, 0, {{REG, 26}, {C0, 12}}},
        {"(4)", 1, 0, {{NUM, 4}}},
        {"  1 ,  2  ", 2, 0, {{NUM, 1}, {NUM, 2}}},
        {"", 3, 0, {}},
        {"   ", 0, 0, {}},
        {"'abc', \"d'e\", ''", 63, 0, {{STR, 3}, {STR, 3}, {STR, 0}}},
        {"\"a,b;c\"", 1, 0, {{STR, 5}}},
        // limits and commas
        {"1", 0, DIAG_TOO_MANY_PARAMETERS, {}},
        {"1, 2", 1, DIAG_TOO_MANY_PARAMETERS, {}},
        {"'a', 'b'", 1, DIAG_TOO_MANY_PARAMETERS, {}},
        {"t0, 4(sp)", 2, DIAG_TOO_MANY_PARAMETERS, {}},
        {"t0,, t1", 3, DIAG_PARAMETER_EXPECTED, {}},
        {", t0", 3, DIAG_PARAMETER_EXPECTED, {}},
        {",", 3, DIAG_PARAMETER_EXPECTED, {}},
        {"t0, t1,", 3, DIAG_PARAMETER_EXPECTED, {}},
        {"t0, 4(", 3, DIAG_COMPLEX_EXPRESSION, {}},
        // text where a comma belongs
        {"t0 t1", 3, DIAG_COMPLEX_EXPRESSION, {}},
        {"t0, 4(sp) x", 3, DIAG_COMPLEX_EXPRESSION, {}},
        {"t0, sp)", 3, DIAG_UNEXPECTED_CHARACTERS, {}},
        {"'a' 'b'", 3, DIAG_UNEXPECTED_CHARACTERS, {}},
        {"'a'1", 3, DIAG_UNEXPECTED_CHARACTERS, {}},
        {"1 'a'", 3, DIAG_COMPLEX_EXPRESSION, {}},
        {"'abc", 3, DIAG_UNTERMINATED_STRING, {}},
        {"\"abc'", 3, DIAG_UNTERMINATED_STRING, {}},
        // misplaced "(reg)"
        {"t0, 4(sp)(sp)", 3, DIAG_INDIRECT_SYNTAX, {}},
        {"4(5)", 3, DIAG_INDIRECT_SYNTAX, {}},
        {"4(loop)", 3, DIAG_INDIRECT_SYNTAX, {}},
        {"4((sp))", 3, 0, {{NUM, 4}, {IND, 29}}},
        // evaluator failures pass through
        {"t0, sp+4", 3, DIAG_REGISTER_MATH, {}},
        {"1, nosuch", 3, DIAG_SYMBOL_NOT_DEFINED, {}},
        {"1/0", 3, DIAG_DIVIDE_BY_ZERO, {}},
        {"4294967296", 3, DIAG_VALUE_TOO_BIG, {}},
    };
    for (const ParseCase& c : cases) {
        // Reset on each case because a reference to a symbol that is not yet known clears
        // allKnown, and register arithmetic is rejected only while allKnown is true.
        state.allKnown = true;
        const DiagnosticCode code = parseOperands(state, c.line, 0, operands, c.maxCount);
        EXPECT_EQ(code, c.code) << c.line;
        // Operand contents are compared only on success; the failing cases list none.
        if (code != 0) continue;
        ASSERT_EQ(operands.count, static_cast<int>(c.operands.size())) << c.line;
        for (std::size_t i = 0; i < c.operands.size(); ++i) {
            // Operand slots are numbered from 1, so the i-th expected operand sits in slot i + 1.
            EXPECT_EQ(operands.type[i + 1], c.operands[i].type) << c.line << " #" << i + 1;
            EXPECT_EQ(operands.value[i + 1], c.operands[i].value) << c.line << " #" << i + 1;
        }
    }
}

// Parsing starts at offset 3, past "db ", and stringAt gives each string without its quotes; a
// quote of the other kind inside it stays part of the text.
TEST_F(OperandParserTest, StringsPointIntoTheLine) {
    const std::string line = "db 'AB', \"x'y\"";
    ASSERT_EQ(parseOperands(state, line, 3, operands, 63), 0);
    ASSERT_EQ(operands.count, 2);
    EXPECT_EQ(operands.stringAt(1), "AB");
    EXPECT_EQ(operands.stringAt(2), "x'y");
}

TEST_F(OperandParserTest, AtMostSixtyThreeOperands) {
    std::string line = "0";
    // Builds "0,1,...,62": exactly 63 operands, with the last value, 62, landing in slot 63.
    for (int i = 1; i < 63; ++i) line.append(",").append(std::to_string(i));
    ASSERT_EQ(parseOperands(state, line, 0, operands, MAX_OPERANDS), 0);
    EXPECT_EQ(operands.count, 63);
    EXPECT_EQ(operands.value[63], 62u);
    // A 64th operand fails at MAX_OPERANDS, and even a limit of 1000 does not lift the cap when
    // the extra operand is a string.
    EXPECT_EQ(parseOperands(state, line + ",63", 0, operands, MAX_OPERANDS),
              DIAG_TOO_MANY_PARAMETERS);
    EXPECT_EQ(parseOperands(state, line + ",'x'", 0, operands, 1000), DIAG_TOO_MANY_PARAMETERS);
}

// firstUncertainOperand holds the 1-based slot of the first operand that used a symbol not yet
// known, or 0 when there is none, and DIAG_UNCERTAIN reports such a list. A later error, as in
// "later, nosuch", returns its own code but keeps the slot already recorded.
TEST_F(OperandParserTest, RecordsTheFirstOperandNotYetKnown) {
    struct UncertainCase {
        const char* line;
        DiagnosticCode code;
        std::uint16_t first;
    };
    const std::vector<UncertainCase> cases = {
        {"1, 2", 0, 0},
        {"later", DIAG_UNCERTAIN, 1},
        {"1, later, later", DIAG_UNCERTAIN, 2},
        {"1, 'a', later+1", DIAG_UNCERTAIN, 3},
        {"later, nosuch", DIAG_SYMBOL_NOT_DEFINED, 1},
    };
    for (const UncertainCase& c : cases) {
        state.lineKnown = false;  // the parser starts every list afresh
        // Preset to a value that no case expects, so each check shows the parser wrote the field.
        state.firstUncertainOperand = 9;
        EXPECT_EQ(parseOperands(state, c.line, 0, operands, 63), c.code) << c.line;
        EXPECT_EQ(state.firstUncertainOperand, c.first) << c.line;
        EXPECT_EQ(state.lineKnown, c.first == 0) << c.line;
    }
}

TEST_F(OperandParserTest, RegisterMathInAnUncertainPassMeetsTheIndirectCheck) {
    // With allKnown false, register arithmetic passes: "sp+4" gives 29 + 4 = 33, still typed as a
    // register. An indirect register after an operator is still rejected in this pass.
    state.allKnown = false;
    EXPECT_EQ(parseOperands(state, "t0, sp+4", 0, operands, 3), 0);
    EXPECT_EQ(operands.type[2], REG);
    EXPECT_EQ(operands.value[2], 33u);
    EXPECT_EQ(parseOperands(state, "1+(sp)", 0, operands, 3), DIAG_INDIRECT_SYNTAX);
}

// Returns the first offset that holds neither a blank nor a colon. A tab stops the skip, and at
// the end of the text the length itself is returned.
TEST(SkipDelimiters, StepsOverBlanksAndColons) {
    EXPECT_EQ(skipDelimiters("nop", 0), 0u);
    EXPECT_EQ(skipDelimiters("  : :x", 0), 5u);
    EXPECT_EQ(skipDelimiters("a   ", 1), 4u);
    EXPECT_EQ(skipDelimiters("a\tb", 1), 1u);
    EXPECT_EQ(skipDelimiters("", 0), 0u);
}

}  // namespace
}  // namespace vortel
