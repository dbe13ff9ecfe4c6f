#pragma once
// Turns one statement into output: assignments, machine instructions, and the
// directives through their handler table.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoder/opcode_table.h"
#include "encoder/operands.h"
#include "platform/output_file.h"
#include "symbols/assembly_state.h"
#include "symbols/diagnostics.h"

namespace vortel {

// One instruction or directive as the encoder has read it, before the short
// forms fill in omitted operands.
struct StatementView {
    std::string_view line;
    std::size_t position;  // where the mnemonic starts
    std::size_t entryIndex;
    const OperandList& operands;
    DiagnosticCode parsed;  // of the operand list: 0, DIAG_UNCERTAIN or an error
    std::uint32_t pc;       // before the statement
};

// Sees every statement whose mnemonic was found; the linter judges it there.
class StatementObserver {
public:
    virtual ~StatementObserver() = default;
    virtual void onStatement(AssemblyState& state, const StatementView& statement) = 0;
};

// Encodes the statement whose first word starts at `position` of `line`,
// advancing the location counter `pc`; the word or data is appended to `output`.
DiagnosticCode encodeLine(AssemblyState& state, std::uint32_t& pc, std::string_view line,
                          std::size_t position, OutputFile& output);

// What encodeLine made of a machine instruction whose operands were all known.
struct EncodedWord {
    bool written = false;
    std::uint32_t word = 0;
};

// encodeLine that also tells the caller which instruction word it wrote, and
// shows the statement to `observer` when one is given.
DiagnosticCode encodeLine(AssemblyState& state, std::uint32_t& pc, std::string_view line,
                          std::size_t position, OutputFile& output, EncodedWord& encoded,
                          StatementObserver* observer = nullptr);

}  // namespace vortel
