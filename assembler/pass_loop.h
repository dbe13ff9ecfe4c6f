#pragma once
// Complete passes over the preprocessed stream until no forward reference is
// left unresolved, or until a pass fails to lower the count.

#include <cstdint>
#include <string>
#include <string_view>

#include "symbols/assembly_state.h"
#include "assembler/run_options.h"
#include "platform/output_file.h"

namespace vortel {

enum class PassLoopOutcome { Completed, Halted, Failed };

struct PassLoopResult {
    PassLoopOutcome outcome = PassLoopOutcome::Failed;
    int exitStatus = 0;  // meaningful for Failed
    std::uint32_t size = 0;
    std::uint32_t totalLines = 1;
};

PassLoopResult runPassLoop(const RunOptions& options, AssemblyState& state,
                           const std::string& streamName);

// One pass over the stream; false when the stream cannot be opened.
bool runPass(AssemblyState& state, const std::string& streamName, OutputFile& output,
             std::uint32_t& totalLines, std::uint32_t& pc, bool& halted);

// One line that is not a marker: its label field, then its statement.
DiagnosticCode assembleLine(AssemblyState& state, std::string_view line, OutputFile& output,
                            std::uint32_t& pc);

// The convergence rule: from the second pass on, a pass must meet strictly fewer
// references to unknown symbols than the pass before it.
constexpr bool isIrresolvable(std::uint32_t uncertaintyCount, std::uint32_t previousCount) {
    return uncertaintyCount >= previousCount;
}

}  // namespace vortel
