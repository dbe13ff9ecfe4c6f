// Expressions: left-to-right evaluation, prefixes, bases, operator failures,
// registers and the bookkeeping of symbols not yet known.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "symbols/assembly_state.h"
#include "expr/expression.h"
#include "symbols/diagnostics.h"

namespace vortel {
namespace {

// The evaluator reports through its return value, the flags in the assembly state and the advanced
// position; this struct gathers all of them for one call.
struct Evaluation {
    std::uint32_t value = 0;
    bool error = false;
    DiagnosticCode code = 0;
    bool reg = false;
    bool indirect = false;
    bool cop0 = false;
    std::size_t position = 0;
};

class ExpressionTest : public ::testing::Test {
protected:
    // "later" is not known and holds 0x10, a value left from a previous pass. "big" sits 0x10
    // below the 32-bit top, so adding $20 wraps round to 0x10.
    void SetUp() override {
        state.diagnostics.out = &console;
        state.symbols.allocate(BUILTIN_SYMBOLS + 3);
        state.symbols.addBuiltinSymbols();
        define("loop", 0x80000400, true);
        define("later", 0x10, false);
        define("big", 0xFFFFFFF0, true);
    }
    void define(const std::string& name, std::uint32_t value, bool known) {
        // appendLabel returns the index of the new record, which is then filled in place.
        SymbolRecord& record = state.symbols[state.symbols.appendLabel(name)];
        record.value = value;
        record.known = known;
    }
    // Calls the evaluator the way the operand parser does.
    Evaluation evaluate(const std::string& text) {
        // The flags are cleared before each call because the evaluator only sets them. The code is
        // preset to DIAG_COMPLEX_EXPRESSION, so a failure that writes no code of its own leaves
        // this value, which the failure table lists as 6.
        state.exprError = false;
        state.exprRegister = false;
        state.exprIndirect = false;
        state.exprCop0 = false;
        state.exprErrorCode = DIAG_COMPLEX_EXPRESSION;
        Evaluation result;
        // position starts at 0 and is advanced past everything the evaluator consumed.
        result.value = evaluateExpression(state, text, result.position);
        result.error = state.exprError;
        result.code = state.exprErrorCode;
        result.reg = state.exprRegister;
        result.indirect = state.exprIndirect;
        result.cop0 = state.exprCop0;
        return result;
    }

    std::ostringstream console;
    AssemblyState state;
};

struct ValueCase {
    const char* text;
    std::uint32_t value;
};

TEST_F(ExpressionTest, ValuesFollowTheLeftToRightRules) {
    // Operators apply strictly left to right: "2+3*4" is (2+3)*4 = 20, and "1<4+1" is (1<4)+1 =
    // 17. Shift counts from 32 to 255 give 0, and the count starts over at 256, so "1<257" is 2.
    // For prefixes, "~-5" first negates 5 to -5 and then complements it to 4, and "-~5" gives the
    // same 4. "$" and "0x" mark hexadecimal, "%" binary and "#" octal, while a leading zero stays
    // decimal, so "08" is 8.
    const std::vector<ValueCase> cases = {
        // no precedence; only parentheses group
        {"2+3*4", 20}, {"2+(3*4)", 14}, {"1<4+1", 17}, {"10-2-3", 5}, {"-2*3", 0xFFFFFFFA},
        {"((1+2)*(3+4))", 21}, {" 1 + 2 ", 3}, {"100/7*7", 98}, {"100/(7*7)", 2},
        // prefixes, applied as negate then complement whatever the order
        {"5--2", 7}, {"5*-2", 0xFFFFFFF6}, {"- 5", 0xFFFFFFFB}, {"~0", 0xFFFFFFFF}, {"~-5", 4},
        {"-~5", 4}, {"--5", 5}, {"~~7", 7}, {"-0", 0},
        // bases
        {"$10", 16}, {"0x10", 16}, {"%10000", 16}, {"#20", 16}, {"16", 16}, {"08", 8},
        {"$ff", 255}, {"$FF", 255}, {"0x1F", 31}, {"0xfF", 255}, {"#777", 511}, {"%0", 0},
        {"0", 0},
        // limits of 32 bits
        {"4294967295", 0xFFFFFFFF}, {"$FFFFFFFF", 0xFFFFFFFF}, {"0+4294967295+1", 0},
        {"$0000000000000001", 1},
        // the other operators
        {"7%3", 1}, {"6&3", 2}, {"6|3", 7}, {"6!3", 5}, {"$FFFFFFFF>28", 15}, {"-8>1", 0x7FFFFFFC},
        {"1<31", 0x80000000}, {"1<32", 0}, {"1<47", 0}, {"1<48", 0}, {"1<255", 0}, {"1<256", 1},
        {"1<257", 2}, {"$80000000>63", 0}, {"$80000000>263", 0x01000000},
        {"50000*50000", 0x9502F900},
        // power
        {"2^10", 1024}, {"2^32", 0}, {"2^31", 0x80000000}, {"2^-1", 0}, {"1^-3", 1}, {"0^0", 1},
        {"3^4", 81}, {"5^0", 1}, {"0^5", 0}, {"-1^3", 0xFFFFFFFF}, {"-1^-1", 0},
        {"7^-2147483648", 0},
        {"3^2147483647", 0xAAAAAAAB}, {"$FFFFFFFF^2", 1},
        // symbols
        {"loop", 0x80000400}, {"Loop", 0x80000400}, {"LOOP+4", 0x80000404}, {"loop-loop", 0},
        {"big+$20", 0x10}, {"(loop>16)&$FFFF", 0x8000}, {"pc", 0},
    };
    // Every case must succeed without the result being marked as a register.
    for (const ValueCase& c : cases) {
        const Evaluation result = evaluate(c.text);
        EXPECT_FALSE(result.error) << c.text << " code " << result.code;
        EXPECT_EQ(result.value, c.value) << c.text;
        EXPECT_FALSE(result.reg) << c.text;
    }
}

struct FailureCase {
    const char* text;
    DiagnosticCode code;
};

// When a bad number records its code, scanning goes on, and a later code overwrites it. In "$+1/0"
// the bare "$" records 12 and the division by zero then records 37; in "$+4294967296" the too-big
// value ends with 16.
TEST_F(ExpressionTest, FailuresReportTheLastCodeWritten) {
    // The failures with no code of their own include an upper-case "0X", an unclosed parenthesis,
    // a trailing operator, two values separated only by a blank, and zero raised to a negative
    // power.
    const std::vector<FailureCase> cases = {
        // no code written: 6 stays
        {"0X10", 6}, {"12z", 6}, {"%102", 6}, {"", 6}, {"5+", 6}, {"-", 6}, {")", 6}, {"(1+2", 6},
        {"(1,2)", 6}, {"0^-1", 6}, {"loop:", 6}, {"1 2", 6}, {"2@0", 6}, {"0@2", 6}, {"4@-1", 6},
        {"-4@2", 6}, {"2147483648@2", 6}, {"8@2147483648", 6}, {"1~2", 6},
        // codes of their own
        {"$", 12}, {"$g", 12}, {"0x", 12}, {"0xg", 12}, {"%2", 12}, {"#8", 12}, {"#", 12},
        {"4294967296", 16}, {"4772185890", 16}, {"$100000000", 16},
        {"%111111111111111111111111111111111", 16},
        {"+5", 7}, {"loop~1", 7}, {"nosuch", 7}, {"'a'", 7}, {"\"a\"", 7}, {"1+nosuch", 7},
        {"7/0", 37}, {"7%0", 37}, {"7/(1-1)", 37},
        // the last code written wins
        {"$+1/0", 37}, {"$g+7/0", 12}, {"($)+nosuch", 7}, {"(nosuch)+$", 7}, {"7/0+$", 37},
        {"4294967296+$", 12}, {"$+4294967296", 16}, {"nosuch 5", 7},
    };
    for (const FailureCase& c : cases) {
        const Evaluation result = evaluate(c.text);
        // Only the final code is compared; the value left after a failure is not checked.
        EXPECT_TRUE(result.error) << c.text;
        EXPECT_EQ(result.code, c.code) << c.text;
    }
}

TEST_F(ExpressionTest, FailuresStopWhereTheyWereMet) {
    // The operator failures return at once: nothing after them is read.
    Evaluation result = evaluate("7/0+nosuch");
    EXPECT_EQ(result.code, DIAG_DIVIDE_BY_ZERO);
    EXPECT_EQ(result.position, 3u);
    result = evaluate("1 x+2");
    EXPECT_EQ(result.code, DIAG_COMPLEX_EXPRESSION);
    // The evaluator stops at the "x", offset 2, after consuming the blank.
    EXPECT_EQ(result.position, 2u);
    // A value that is too big is still scanned to its end.
    result = evaluate("99999999999,1");
    EXPECT_EQ(result.code, DIAG_VALUE_TOO_BIG);
    // "99999999999" has 11 digits, so position 11 sits on the comma.
    EXPECT_EQ(result.position, 11u);
}

// A value ends before a comma, a closing parenthesis or an opening one. Blanks before that
// separator are consumed, which is why "8 (sp)" stops at 2 and "1+2 ,3" stops at 4.
TEST_F(ExpressionTest, EvaluationStopsOnSeparatorsWithoutConsumingThem) {
    struct StopCase {
        const char* text;
        std::uint32_t value;
        std::size_t position;
    };
    const std::vector<StopCase> cases = {
        {"8(sp)", 8, 1}, {"8 (sp)", 8, 2}, {"1,2", 1, 1}, {"1+2 ,3", 3, 4}, {"5)", 5, 1},
        {"(2)*3,", 6, 5}, {"12", 12, 2},
    };
    for (const StopCase& c : cases) {
        const Evaluation result = evaluate(c.text);
        EXPECT_FALSE(result.error) << c.text;
        EXPECT_EQ(result.value, c.value) << c.text;
        EXPECT_EQ(result.position, c.position) << c.text;
    }
}

TEST_F(ExpressionTest, TextBeyondTheViewReadsAsItsEnd) {
    const std::string line = "12+3,rest";
    std::size_t position = 0;
    state.exprError = false;
    // The view ends after "12+3", so the comma and "rest" are never seen, and the position stops
    // at the view's length, 4.
    const std::string_view view = std::string_view(line).substr(0, 4);
    const std::uint32_t value = evaluateExpression(state, view, position);
    EXPECT_FALSE(state.exprError);
    EXPECT_EQ(value, 15u);
    EXPECT_EQ(position, 4u);
}

// A register name yields its number and sets the register flag. Parentheses round it add the
// indirect flag, and a coprocessor 0 name such as "status" adds the cop0 flag.
TEST_F(ExpressionTest, RegistersAreClassified) {
    Evaluation result = evaluate("sp");
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.value, 29u);
    EXPECT_TRUE(result.reg);
    EXPECT_FALSE(result.indirect);
    EXPECT_FALSE(result.cop0);

    result = evaluate("(SP)");
    EXPECT_TRUE(result.reg);
    EXPECT_TRUE(result.indirect);
    EXPECT_EQ(result.value, 29u);

    result = evaluate("status");
    EXPECT_TRUE(result.reg);
    EXPECT_TRUE(result.cop0);
    EXPECT_EQ(result.value, 12u);

    // A numbered name accepts a leading zero: "r09" is register 9.
    result = evaluate("r09");
    EXPECT_EQ(result.value, 9u);
    result = evaluate("zero");
    EXPECT_TRUE(result.reg);
    EXPECT_EQ(result.value, 0u);

    // Prefixes are no arithmetic operators.
    result = evaluate("-sp");
    EXPECT_FALSE(result.error);
    // 0xFFFFFFE3 is -29 in 32 bits, and the result keeps the register flag.
    EXPECT_EQ(result.value, 0xFFFFFFE3u);
    EXPECT_TRUE(result.reg);

    // A number in parentheses is no indirect register.
    result = evaluate("(4)");
    EXPECT_FALSE(result.indirect);
}

TEST_F(ExpressionTest, RegisterArithmeticFailsOnlyWhileEverythingIsKnown) {
    // While allKnown is true, any binary operator with a register on either side, even inside
    // parentheses, fails and leaves the value 0.
    for (const char* text : {"sp+4", "4+sp", "(sp+4)", "sp*1", "t0-t0", "status|1"}) {
        state.allKnown = true;
        const Evaluation result = evaluate(text);
        EXPECT_TRUE(result.error) << text;
        EXPECT_EQ(result.code, DIAG_REGISTER_MATH) << text;
        EXPECT_EQ(result.value, 0u) << text;
    }
    state.allKnown = false;
    // In a pass with unknown symbols the sum goes through: 29 + 4 = 33, still flagged as a
    // register.
    Evaluation result = evaluate("sp+4");
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.value, 33u);
    EXPECT_TRUE(result.reg);

    // The reference that is not known clears allKnown before the check.
    state.allKnown = true;
    result = evaluate("sp+later");
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.value, 29u + 0x10u);
    EXPECT_FALSE(state.allKnown);

    state.allKnown = true;
    // The order does not matter: an unknown symbol on the left also clears allKnown before the
    // register reaches the operator.
    result = evaluate("later+sp");
    EXPECT_FALSE(result.error);
}

TEST_F(ExpressionTest, UnknownSymbolsAreCountedPerReference) {
    // uncertaintyCount is only incremented by the evaluator, so it is zeroed here. The helper
    // never touches allKnown or lineKnown, so these checks see what the evaluator left.
    state.uncertaintyCount = 0;
    Evaluation result = evaluate("loop+4");
    EXPECT_EQ(state.uncertaintyCount, 0u);
    EXPECT_TRUE(state.allKnown);
    EXPECT_TRUE(state.lineKnown);

    // Two references to the same unknown symbol count twice.
    result = evaluate("later+later");
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.value, 0x20u);  // the value left by the previous pass is used
    EXPECT_EQ(state.uncertaintyCount, 2u);
    EXPECT_FALSE(state.allKnown);
    EXPECT_FALSE(state.lineKnown);

    // lineKnown is restored here to show that one more reference, even in capitals, clears it
    // again and brings the count to 3.
    state.lineKnown = true;
    result = evaluate("LATER");
    EXPECT_EQ(state.uncertaintyCount, 3u);
    EXPECT_FALSE(state.lineKnown);

    // "pc" follows its known flag like any label.
    state.symbols[PC_SYMBOL_INDEX].known = false;
    state.lineKnown = true;
    evaluate("pc");
    EXPECT_EQ(state.uncertaintyCount, 4u);
    EXPECT_FALSE(state.lineKnown);
}

}  // namespace
}  // namespace vortel
