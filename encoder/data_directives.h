#pragma once
// Directives that put raw data into the output: lists of items, repeated
// fills and whole binary files.

#include <cstdint>

#include "symbols/assembly_state.h"
#include "encoder/operands.h"
#include "platform/output_file.h"
#include "symbols/diagnostics.h"

namespace vortel {

// The largest fill one dcb, dch or dcw may ask for: the largest cartridge.
constexpr std::uint64_t MAX_FILL_BYTES = 0x4000000;

DiagnosticCode directiveDb(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool certain, OutputFile& output);
DiagnosticCode directiveDh(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool certain, OutputFile& output);
DiagnosticCode directiveDw(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool certain, OutputFile& output);
DiagnosticCode directiveDcb(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output);
DiagnosticCode directiveDch(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output);
DiagnosticCode directiveDcw(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output);
// Beyond the base language.
constexpr std::uint32_t MIN_ALIGNMENT = 2;
constexpr std::uint32_t MAX_ALIGNMENT = 65536;

DiagnosticCode directiveFloat(AssemblyState& state, const OperandList& operands,
                              std::uint32_t& pc, bool certain, OutputFile& output);
DiagnosticCode directiveDouble(AssemblyState& state, const OperandList& operands,
                               std::uint32_t& pc, bool certain, OutputFile& output);
// Zero bytes up to the next multiple of the boundary of the location counter.
DiagnosticCode directiveAlign(AssemblyState& state, const OperandList& operands,
                              std::uint32_t& pc, bool certain, OutputFile& output);
DiagnosticCode directiveIncbin(AssemblyState& state, const OperandList& operands,
                               std::uint32_t& pc, bool certain, OutputFile& output);

}  // namespace vortel
