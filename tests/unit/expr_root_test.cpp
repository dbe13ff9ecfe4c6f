// The root operator: the fixed results of its iteration, the fast path for
// large degrees against a literal run of the iteration, and its failures.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "expr/arithmetic.h"

namespace vortel {
namespace {

// The iteration step by step, with nothing taken at once.
std::uint32_t literalDivide(std::uint32_t a, std::uint32_t b, std::uint32_t k) {
    // Divides a by b up to k times and returns early once a reaches 0. A divisor of 2 or more
    // therefore ends within 32 steps, while a divisor of 1 runs all k steps and returns a
    // unchanged.
    for (; k != 0; --k) {
        if (a == 0) return 0;
        a /= b;
    }
    return a;
}

// Starts from x/2 and lowers the guess g by d/n, where d is g minus x divided by g n-1 times, and
// stops when d repeats or is 0. x must be at least 2, because x>>1 becomes a divisor. For 16@2:
// g=8, d=6; then g=5, d=2; then g=4, d=0, which returns 4.
std::uint32_t literalRoot(std::uint32_t x, std::uint32_t n) {
    std::uint32_t g = x >> 1;
    std::uint32_t d = g - literalDivide(x, g, n - 1);
    for (;;) {
        const std::uint32_t q = d / n;
        g -= q;
        const std::uint32_t previous = d;
        // Unsigned subtraction wraps, so d can be huge when the quotient exceeds g. The loop still
        // ends only when d repeats or is 0.
        d = g - literalDivide(x, g, n - 1);
        if (d == previous || d == 0) return g;
    }
}

struct RootCase {
    std::uint32_t x;
    std::uint32_t n;
    std::uint32_t root;
};

// Expected roots are the values the iteration settles on, which are not always the floor of the
// true root. For example, 2@2 gives 2, 15@2 gives 4, and 2147483647@2 gives 46341, one above the
// floor. A degree of 1 returns x itself.
TEST(IntegerRoot, GivesTheIterationsFixedResults) {
    const std::vector<RootCase> cases = {
        {16, 2, 4}, {10, 2, 3}, {15, 2, 4}, {1000000, 2, 1000}, {27, 3, 3}, {1000, 3, 10},
        {100, 3, 5}, {64, 6, 5}, {7, 7, 3}, {5, 1, 5}, {2147483647, 2, 46341}, {2, 2, 2},
        {3, 2, 2}, {2, 1073741824, 1073741823},
        // a root of 1 is 1 for every degree
        {1, 1, 1}, {1, 2, 1}, {1, 2147483647, 1},
    };
    for (const RootCase& c : cases) {
        EXPECT_EQ(integerRoot(c.x, c.n), c.root) << c.x << "@" << c.n;
        // The '@' operator must give the same value as the direct call.
        EXPECT_EQ(applyBinaryOperator('@', c.x, c.n).value, c.root) << c.x << "@" << c.n;
    }
}

TEST(IntegerRoot, AgreesWithTheLiteralIterationOnSmallInputs) {
    // Covers every x from 2, the smallest value the literal run accepts, with every degree below
    // 40.
    for (std::uint32_t x = 2; x < 3000; ++x)
        for (std::uint32_t n = 1; n < 40; ++n)
            ASSERT_EQ(integerRoot(x, n), literalRoot(x, n)) << x << "@" << n;
}

TEST(IntegerRoot, AgreesWithTheLiteralIterationOnLargeInputs) {
    // A fixed seed draws the same pairs on every run, so a failure can be reproduced.
    std::mt19937 random(12345);
    // Operands stay in 2 to 0x7FFFFFFF, because values with the top bit set make the operator
    // fail.
    std::uniform_int_distribution<std::uint32_t> positive(2, 0x7FFFFFFF);
    std::uniform_int_distribution<std::uint32_t> degree(1, 300);
    for (int i = 0; i < 1500; ++i) {
        const std::uint32_t x = positive(random);
        const std::uint32_t n = degree(random);
        ASSERT_EQ(integerRoot(x, n), literalRoot(x, n)) << x << "@" << n;
    }
    // Degrees where the literal iteration takes hundreds of thousands of steps.
    for (const RootCase& c : std::vector<RootCase>{{2113886031, 99905, 0}, {0x7FFFFFFF, 65536, 0},
                                                   {1000, 5000, 0}, {0x7FFFFFFF, 40, 0},
                                                   {12345678, 1 << 20, 0}})
        EXPECT_EQ(integerRoot(c.x, c.n), literalRoot(c.x, c.n)) << c.x << "@" << c.n;
}

// Times twenty calls with degrees up to 2147483647, where the literal run would loop once per
// degree step with a divisor of 1.
TEST(IntegerRoot, HugeDegreesComeBackAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t sum = 0;
    for (std::uint32_t n : {1073741824u, 2147483647u, 1000000000u, 65537u, 123456789u})
        for (std::uint32_t x : {2u, 3u, 1000u, 0x7FFFFFFFu}) sum += integerRoot(x, n);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // A nonzero sum shows that the timed calls returned results.
    EXPECT_NE(sum, 0u);
    // The literal iteration needs seconds for each of these.
    EXPECT_LT(elapsed, std::chrono::milliseconds(100));
}

// A zero operand fails, and so does a value with the top bit set on either side. The result
// signals the failure only through its flag.
TEST(IntegerRoot, OperandsThatAreZeroOrNegativeFail) {
    for (auto [x, n] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {0, 2}, {4, 0}, {0x80000000, 2}, {0xFFFFFFFF, 2}, {4, 0x80000000}, {4, 0xFFFFFFFF}}) {
        const OperatorResult result = applyBinaryOperator('@', x, n);
        EXPECT_TRUE(result.failed) << x << "@" << n;
        EXPECT_EQ(result.code, DIAG_OK) << "the caller's code stays";
    }
}

TEST(DivideRepeatedly, StopsOnceTheValueIsZero) {
    // 1000 / 10 / 10 = 10.
    EXPECT_EQ(divideRepeatedly(1000, 10, 2), 10u);
    // A count of 0 returns a untouched.
    EXPECT_EQ(divideRepeatedly(1000, 10, 0), 1000u);
    // A divisor of 1 leaves 1000 unchanged through all 0xFFFFFFFF steps.
    EXPECT_EQ(divideRepeatedly(1000, 1, 0xFFFFFFFF), 1000u);
    // 0xFFFFFFFF reaches 0 after 32 halvings, and the remaining steps keep it at 0.
    EXPECT_EQ(divideRepeatedly(0xFFFFFFFF, 2, 0xFFFFFFFF), 0u);
}

struct PowerCase {
    std::uint32_t base;
    std::uint32_t exponent;
    std::uint32_t value;
};

// Results wrap modulo 2^32, so 2^32 gives 0 and 10^10 wraps. An exponent with the top bit set acts
// as negative: it gives 1 for a base of 1, 0 for larger bases, and a failure for a base of 0.
TEST(Power, WrapsAndHandlesNegativeExponents) {
    const std::vector<PowerCase> cases = {
        {2, 10, 1024}, {2, 32, 0}, {2, 31, 0x80000000}, {0, 0, 1}, {7, 0, 1}, {0, 7, 0},
        {3, 21, 0x6F7C52B3}, {10, 9, 1000000000}, {10, 10, 0x540BE400}, {0xFFFFFFFF, 3, 0xFFFFFFFF},
        {2, 0xFFFFFFFF, 0}, {1, 0xFFFFFFFD, 1}, {5, 0x80000000, 0}, {1, 0x80000000, 1},
        {0xFFFFFFFF, 0xFFFFFFFF, 0}, {3, 0x7FFFFFFF, 0xAAAAAAAB},
    };
    for (const PowerCase& c : cases) {
        const OperatorResult result = applyBinaryOperator('^', c.base, c.exponent);
        EXPECT_FALSE(result.failed) << c.base << "^" << c.exponent;
        EXPECT_EQ(result.value, c.value) << c.base << "^" << c.exponent;
    }
    // Zero raised to a negative power fails instead of returning a value.
    EXPECT_TRUE(applyBinaryOperator('^', 0, 0xFFFFFFFF).failed);
    EXPECT_TRUE(applyBinaryOperator('^', 0, 0x80000000).failed);
}

}  // namespace
}  // namespace vortel
