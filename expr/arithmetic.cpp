#include "expr/arithmetic.h"

#include <cstdint>
#include <string_view>

namespace vortel {

namespace {

constexpr std::string_view BINARY_OPERATORS = "+-*/%&|!<>^@";

bool isNegative(std::uint32_t value) { return (value & 0x80000000u) != 0; }

// Only the low 8 bits of the count are used; counts of 32 and more clear the value.
std::uint32_t shiftCount(std::uint32_t right) { return right & 0xFFu; }

std::uint32_t shiftLeft(std::uint32_t left, std::uint32_t right) {
    const std::uint32_t count = shiftCount(right);
    return count >= 32 ? 0 : left << count;
}

std::uint32_t shiftRight(std::uint32_t left, std::uint32_t right) {
    const std::uint32_t count = shiftCount(right);
    return count >= 32 ? 0 : left >> count;
}

OperatorResult power(std::uint32_t base, std::uint32_t exponent) {
    if (isNegative(exponent)) {
        if (base == 0) return {0, true, DIAG_OK};
        // 1 divided by the base once per unit of the exponent's magnitude.
        return {base == 1 ? 1u : 0u, false, DIAG_OK};
    }
    std::uint32_t result = 1;
    while (exponent != 0) {
        if (exponent & 1u) result *= base;
        base *= base;
        exponent >>= 1;
    }
    return {result, false, DIAG_OK};
}

OperatorResult root(std::uint32_t x, std::uint32_t degree) {
    if (x == 0 || degree == 0 || isNegative(x) || isNegative(degree)) return {0, true, DIAG_OK};
    return {integerRoot(x, degree), false, DIAG_OK};
}

}  // namespace

bool isBinaryOperator(char c) {
    return c != '\0' && BINARY_OPERATORS.find(c) != std::string_view::npos;
}

OperatorResult applyBinaryOperator(char op, std::uint32_t left, std::uint32_t right) {
    constexpr OperatorResult DIVIDE_BY_ZERO{0, true, DIAG_DIVIDE_BY_ZERO};
    switch (op) {
        case '+': return {left + right};
        case '-': return {left - right};
        case '*': return {left * right};
        case '/': return right == 0 ? DIVIDE_BY_ZERO : OperatorResult{left / right};
        case '%': return right == 0 ? DIVIDE_BY_ZERO : OperatorResult{left % right};
        case '&': return {left & right};
        case '|': return {left | right};
        case '!': return {left ^ right};
        case '<': return {shiftLeft(left, right)};
        case '>': return {shiftRight(left, right)};
        case '^': return power(left, right);
        case '@': return root(left, right);
        default: return {0, true, DIAG_OK};
    }
}

std::uint32_t divideRepeatedly(std::uint32_t a, std::uint32_t b, std::uint32_t k) {
    if (k == 0 || b == 1) return a;
    // Only reachable inside the root iteration; a quotient of 0 ends it there.
    if (b == 0) return 0;
    // Once the value reaches 0 further divisions change nothing, so at most 32 run.
    for (; k != 0 && a != 0; --k) a /= b;
    return a;
}

namespace {

// The smallest g >= 1 for which divideRepeatedly(x, g, k) is 0, or 0 when no
// 32-bit g gives 0. That quotient is floor(x / g^k), which only falls as g
// grows. x >= 2 and k >= 1.
std::uint32_t firstVanishingDivisor(std::uint32_t x, std::uint32_t k) {
    std::uint64_t low = 1;                              // gives x, not 0
    std::uint64_t high = std::uint64_t{x} + 1;          // x / (x + 1) is already 0
    while (high - low > 1) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (divideRepeatedly(x, static_cast<std::uint32_t>(middle), k) == 0) high = middle;
        else low = middle;
    }
    return high > UINT32_MAX ? 0 : static_cast<std::uint32_t>(high);
}

// From g >= threshold on every repeated division gives 0, so a step is just
// g = g - g / n with d = g and cannot end the iteration. Runs of steps that
// share the same g / n are taken at once, stopping before g drops below the
// threshold. Returns false when no step can be batched.
bool batchSteps(std::uint32_t n, std::uint32_t threshold, std::uint32_t& g) {
    if (g < threshold) return false;
    const std::uint32_t q = g / n;
    if (q == 0) return false;
    const std::uint32_t sameQuotient = (g - q * n) / q + 1;
    const std::uint32_t aboveThreshold = (g - threshold) / q;
    const std::uint32_t steps = sameQuotient < aboveThreshold ? sameQuotient : aboveThreshold;
    if (steps == 0) return false;
    g -= steps * q;
    return true;
}

// A bound on single steps that the iteration never comes near for any input
// tried; it exists only so that no input can keep the assembler busy.
constexpr std::uint32_t SINGLE_STEP_LIMIT = 100'000'000;

}  // namespace

std::uint32_t integerRoot(std::uint32_t x, std::uint32_t n) {
    // The iteration would start at g = 0 and divide by it; the exact root is 1.
    if (x == 1) return 1;
    std::uint32_t g = x >> 1;
    std::uint32_t d = g - divideRepeatedly(x, g, n - 1);
    const std::uint32_t threshold = (n >= 2 && x >= 2) ? firstVanishingDivisor(x, n - 1) : 0;
    for (std::uint32_t singleSteps = 0; singleSteps < SINGLE_STEP_LIMIT;) {
        if (threshold != 0 && batchSteps(n, threshold, g)) {
            d = g;
            continue;
        }
        const std::uint32_t q = d / n;
        g -= q;
        const std::uint32_t previous = d;
        d = g - divideRepeatedly(x, g, n - 1);
        ++singleSteps;
        if (d == previous || d == 0) break;
    }
    return g;
}

}  // namespace vortel
