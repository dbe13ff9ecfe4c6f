#pragma once
// Turns one statement into output: assignments, machine instructions, and the
// directives through their handler table.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "symbols/assembly_state.h"
#include "platform/output_file.h"
#include "symbols/diagnostics.h"

namespace vortel {

// Encodes the statement whose first word starts at `position` of `line`,
// advancing the location counter `pc`; the word or data is appended to `output`.
DiagnosticCode encodeLine(AssemblyState& state, std::uint32_t& pc, std::string_view line,
                          std::size_t position, OutputFile& output);

// What encodeLine made of a machine instruction whose operands were all known.
struct EncodedWord {
    bool written = false;
    std::uint32_t word = 0;
};

// encodeLine that also tells the caller which instruction word it wrote.
DiagnosticCode encodeLine(AssemblyState& state, std::uint32_t& pc, std::string_view line,
                          std::size_t position, OutputFile& output, EncodedWord& encoded);

}  // namespace vortel
