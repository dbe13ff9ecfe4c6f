#pragma once
// The binary operators of expressions as pure functions on 32-bit values.

#include <cstdint>

#include "symbols/diagnostics.h"

namespace vortel {

struct OperatorResult {
    std::uint32_t value = 0;
    bool failed = false;
    // Code to write on failure; DIAG_OK leaves the caller's code untouched.
    DiagnosticCode code = DIAG_OK;
};

// True for the twelve operator characters: + - * / % & | ! < > ^ @
bool isBinaryOperator(char c);

// Applies operator `op` to (left, right), wrapping modulo 2^32.
OperatorResult applyBinaryOperator(char op, std::uint32_t left, std::uint32_t right);

// `a` divided by `b`, `k` times in a row (truncating, unsigned).
std::uint32_t divideRepeatedly(std::uint32_t a, std::uint32_t b, std::uint32_t k);

// The root operator's iteration; x and n are positive as signed 32-bit values.
std::uint32_t integerRoot(std::uint32_t x, std::uint32_t n);

}  // namespace vortel
