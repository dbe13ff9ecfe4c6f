#pragma once
// Reading operands again (to name a symbol, to weigh an expression) goes
// through the evaluator, which writes its results and counts into the state;
// this puts them back as the pass left them.

#include <cstdint>

#include "symbols/assembly_state.h"

namespace vortel::analysis {

class SavedEvaluation {
public:
    explicit SavedEvaluation(AssemblyState& state)
        : state_(state), exprError_(state.exprError), exprErrorCode_(state.exprErrorCode),
          exprRegister_(state.exprRegister), exprIndirect_(state.exprIndirect),
          exprCop0_(state.exprCop0), allKnown_(state.allKnown), lineKnown_(state.lineKnown),
          uncertaintyCount_(state.uncertaintyCount),
          firstUncertainOperand_(state.firstUncertainOperand) {}
    ~SavedEvaluation() {
        state_.exprError = exprError_;
        state_.exprErrorCode = exprErrorCode_;
        state_.exprRegister = exprRegister_;
        state_.exprIndirect = exprIndirect_;
        state_.exprCop0 = exprCop0_;
        state_.allKnown = allKnown_;
        state_.lineKnown = lineKnown_;
        state_.uncertaintyCount = uncertaintyCount_;
        state_.firstUncertainOperand = firstUncertainOperand_;
    }
    SavedEvaluation(const SavedEvaluation&) = delete;
    SavedEvaluation& operator=(const SavedEvaluation&) = delete;

private:
    AssemblyState& state_;
    bool exprError_;
    DiagnosticCode exprErrorCode_;
    bool exprRegister_, exprIndirect_, exprCop0_, allKnown_, lineKnown_;
    std::uint32_t uncertaintyCount_;
    std::uint16_t firstUncertainOperand_;
};

}  // namespace vortel::analysis
