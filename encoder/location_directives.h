/*
 * Declares directive handlers that share one signature: the assembly state, the parsed operands,
 * the location counter by reference so that a handler can move it, a flag named certain, and the
 * output file, with a DiagnosticCode as the result. In the opcode table, org, li, la, move, obj,
 * objend, report, offset, assert and watch carry OPF_DIRECTIVE and handler slots 7 to 16. Those
 * slots follow the order declared here, except for the three handlers declared between assert and
 * watch.
 */
#pragma once
// Directives that move the location counter, expand into fixed instruction
// words, or report and check where assembly stands.

#include <cstdint>

#include "symbols/assembly_state.h"
#include "encoder/operands.h"
#include "platform/output_file.h"
#include "symbols/diagnostics.h"

namespace vortel {

// Its table row is slot 7 and takes one operand.
DiagnosticCode directiveOrg(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output);
// This is slot 8. Its row takes two operands, and both are of kind KIND_NONE, as are la's and
// move's.
DiagnosticCode directiveLi(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool certain, OutputFile& output);
DiagnosticCode directiveLa(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool certain, OutputFile& output);
DiagnosticCode directiveMove(AssemblyState& state, const OperandList& operands,
                             std::uint32_t& pc, bool certain, OutputFile& output);
DiagnosticCode directiveObj(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output);
// This is slot 12. Its row takes no operands, as do the rows of report and offset.
DiagnosticCode directiveObjend(AssemblyState& state, const OperandList& operands,
                               std::uint32_t& pc, bool certain, OutputFile& output);
DiagnosticCode directiveReport(AssemblyState& state, const OperandList& operands,
                               std::uint32_t& pc, bool certain, OutputFile& output);
DiagnosticCode directiveOffset(AssemblyState& state, const OperandList& operands,
                               std::uint32_t& pc, bool certain, OutputFile& output);
DiagnosticCode directiveAssert(AssemblyState& state, const OperandList& operands,
                               std::uint32_t& pc, bool certain, OutputFile& output);
// Beyond the base language: "li.s fd, value" through the at register.
DiagnosticCode directiveLiS(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output);
// Beyond the base language: the instruction set of the statements that follow.
DiagnosticCode directiveRsp(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output);
// The word cpu is listed in RSP_SCALAR_WORDS, so RSP mode accepts it as well as CPU mode.
DiagnosticCode directiveCpu(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output);
// This is slot 16, the last directive row of the base table, and it takes one operand.
DiagnosticCode directiveWatch(AssemblyState& state, const OperandList& operands,
                              std::uint32_t& pc, bool certain, OutputFile& output);

}  // namespace vortel
