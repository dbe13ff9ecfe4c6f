#pragma once
// Expressions are worked out strictly left to right; where C's precedence
// would give another value, the writer most likely meant that one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "encoder/line_encoder.h"

namespace vortel::analysis {

struct PrecedenceProblem {
    std::size_t column = 0;  // 0-based, in the line
    std::string text;         // the expression as written
    std::string leftToRight;  // bracketed as it is worked out
    std::string cStyle;       // bracketed so that it gives C's value
    std::uint32_t leftToRightValue = 0;
    std::uint32_t precedenceValue = 0;
};

// Reads the statement's operands again with the evaluator's own term reader;
// the state's evaluation fields are left as they were.
std::vector<PrecedenceProblem> findPrecedenceProblems(AssemblyState& state,
                                                      const StatementView& statement);

}  // namespace vortel::analysis
