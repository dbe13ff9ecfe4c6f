#include "expr/expression.h"

namespace vortel {

std::uint32_t evaluateExpression(AssemblyState& state, std::string_view, std::size_t&) {
    state.exprError = true;
    return 0;
}

}  // namespace vortel
