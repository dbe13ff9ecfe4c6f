#pragma once
// The assignment statements "label equ value", "label equr register" and
// "label equne value", which set the line's label instead of emitting code.

#include <cstddef>
#include <string_view>

#include "symbols/assembly_state.h"
#include "symbols/diagnostics.h"

namespace vortel {

// `position` is just past the keyword; the label is read from column 0.
DiagnosticCode assignEqu(AssemblyState& state, std::string_view line, std::size_t position);
DiagnosticCode assignEqur(AssemblyState& state, std::string_view line, std::size_t position);
DiagnosticCode assignEqune(AssemblyState& state, std::string_view line, std::size_t position);

}  // namespace vortel
