#pragma once
// Complete passes over the preprocessed stream until no forward reference is
// left unresolved, or until a pass fails to lower the count.

#include <cstdint>
#include <string>
#include <string_view>

#include "symbols/assembly_state.h"
#include "assembler/run_options.h"
#include "assembler/statement_reuse.h"
#include "encoder/line_encoder.h"
#include "platform/output_file.h"

namespace vortel {

enum class PassLoopOutcome { Completed, Halted, Failed };

struct PassLoopResult {
    PassLoopOutcome outcome = PassLoopOutcome::Failed;
    int exitStatus = 0;  // meaningful for Failed
    std::uint32_t size = 0;
    std::uint32_t totalLines = 1;
    std::size_t reusedStatements = 0;  // instruction words taken from an earlier pass
};

// Memory for the instruction words kept between passes (StatementReuse).
constexpr std::size_t STATEMENT_REUSE_BUDGET = std::size_t{32} << 20;

// `reuseBudget` 0 encodes every statement in every pass.
PassLoopResult runPassLoop(const RunOptions& options, AssemblyState& state,
                           const std::string& streamName,
                           std::size_t reuseBudget = STATEMENT_REUSE_BUDGET);

// One pass over the stream; false when the stream cannot be opened.
bool runPass(AssemblyState& state, const std::string& streamName, OutputFile& output,
             std::uint32_t& totalLines, std::uint32_t& pc, bool& halted,
             StatementReuse* reuse = nullptr);

// A "#f" marker met at `fileCursor` (0 at the start of the stream): the
// directory its file was opened in becomes the one its incbin files are
// looked for in last.
void followFileMarker(AssemblyState& state, std::string_view name, std::size_t& fileCursor);

// One line that is not a marker: its label field, then its statement, which
// `reuse` (when given) may answer from an earlier pass's line `lineIndex`.
// `observer` sees each statement that is encoded (the linter uses no reuse).
DiagnosticCode assembleLine(AssemblyState& state, std::string_view line, OutputFile& output,
                            std::uint32_t& pc, StatementReuse* reuse = nullptr,
                            std::uint32_t lineIndex = 0, StatementObserver* observer = nullptr);

// The convergence rule: from the second pass on, a pass must meet strictly fewer
// references to unknown symbols than the pass before it.
constexpr bool isIrresolvable(std::uint32_t uncertaintyCount, std::uint32_t previousCount) {
    return uncertaintyCount >= previousCount;
}

}  // namespace vortel
