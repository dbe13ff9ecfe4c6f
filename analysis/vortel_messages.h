#pragma once
// vortel's own diagnostics in the linter's words, naming the symbol or word
// that vortel leaves the user to find.

#include <optional>
#include <string>
#include <string_view>

#include "symbols/assembly_state.h"

namespace vortel::analysis {

// `set` is the instruction set that the line was read in.
std::string describeDiagnostic(AssemblyState& state, DiagnosticCode code,
                               std::optional<std::string_view> lineText, InstructionSet set);

}  // namespace vortel::analysis
