/*
 * Handles the three assignment statements with one routine. It parses one operand and checks its
 * type for the kind of assignment. It then stores the value and known flag in the symbol named by
 * the line's label. equ marks the symbol exported and equne leaves it unexported, while equr also
 * copies the operand's type into the symbol's kind.
 */
#include "encoder/assignments.h"

#include "encoder/operand_parser.h"
#include "encoder/operands.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

enum class Assignment { Equ, Equr, Equne };

bool typeAccepted(Assignment assignment, std::uint16_t type, bool certain) {
    // equ and equne take only numbers, whether or not the value is known yet.
    if (assignment != Assignment::Equr) return type == OPERAND_NUMBER;
    // A register alias whose operand is not yet known is checked in a later pass.
    return !certain || type == OPERAND_REGISTER || type == OPERAND_COP0;
}

DiagnosticCode assign(AssemblyState& state, std::string_view line, std::size_t position,
                      Assignment assignment) {
    OperandList operands;
    const DiagnosticCode parsed = parseOperands(state, line, position, operands, 1);
    // DIAG_UNCERTAIN still assigns, but the symbol is marked as not known.
    if (parsed != DIAG_OK && parsed != DIAG_UNCERTAIN) return parsed;
    const bool certain = parsed == DIAG_OK;
    if (operands.count == 0) return DIAG_PARAMETER_EXPECTED;
    if (!typeAccepted(assignment, operands.type[1], certain)) return DIAG_WRONG_PARAMETER_TYPE;

    // The label must already be in the table; a line whose label is not found is an error.
    const auto index = state.symbols.findSymbol(line, 0);
    if (!index) return DIAG_EQU_WITHOUT_LABEL;
    SymbolRecord& record = state.symbols[*index];
    record.value = operands.value[1];
    record.known = certain;
    switch (assignment) {
        case Assignment::Equ: record.exported = true; break;
        case Assignment::Equr:
            record.kind = operands.type[1];
            record.exported = false;
            break;
        case Assignment::Equne: record.exported = false; break;
    }
    return DIAG_OK;
}

}  // namespace

DiagnosticCode assignEqu(AssemblyState& state, std::string_view line, std::size_t position) {
    return assign(state, line, position, Assignment::Equ);
}

DiagnosticCode assignEqur(AssemblyState& state, std::string_view line, std::size_t position) {
    return assign(state, line, position, Assignment::Equr);
}

DiagnosticCode assignEqune(AssemblyState& state, std::string_view line, std::size_t position) {
    return assign(state, line, position, Assignment::Equne);
}

}  // namespace vortel
