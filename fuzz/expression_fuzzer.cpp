// The expression evaluator on arbitrary operand text, with symbols known and
// not yet known. Checks that evaluation ends inside the text and that a second
// evaluation of the same text in the same state gives the same result.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "expr/expression.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Outcome {
    std::uint32_t value;
    std::size_t position;
    bool error;
    vortel::DiagnosticCode code;
    std::uint32_t uncertainty;
};

Outcome evaluate(vortel::AssemblyState& state, std::string_view text) {
    state.exprError = false;
    state.exprErrorCode = 6;
    state.exprRegister = state.exprIndirect = state.exprCop0 = false;
    state.uncertaintyCount = 0;
    state.allKnown = state.lineKnown = true;
    std::size_t position = 0;
    const std::uint32_t value = vortel::evaluateExpression(state, text, position);
    return {value, position, state.exprError, state.exprErrorCode, state.uncertaintyCount};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::ostringstream console;
    vortel::AssemblyState state;
    state.diagnostics.out = &console;
    vortel::fuzz::fillSymbols(state, data[0]);
    const std::string text(vortel::fuzz::asSourceLine(
        std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)));

    const Outcome first = evaluate(state, text);
    if (first.position > text.size()) std::abort();
    const Outcome second = evaluate(state, text);
    if (first.value != second.value || first.position != second.position ||
        first.error != second.error || first.code != second.code ||
        first.uncertainty != second.uncertainty)
        std::abort();
    return 0;
}
