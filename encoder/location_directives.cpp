/*
 * Handlers for directives that move or report the location counter, switch the instruction set, or
 * expand into fixed instruction sequences. The sequence directives (li, la, li.s, move) always
 * advance pc by their full size, but write words only when pc and all values are known, so their
 * size is the same in every pass. obj and objend share objReturnPc, objStartPc, objSavedPcKnown
 * and inObj in AssemblyState. objend rejects a call with no open obj, and obj rejects a nested
 * one.
 */
#include "encoder/location_directives.h"

#include <charconv>
#include <string>

#include "encoder/float_literal.h"

namespace vortel {

namespace {

// Each constant is an opcode with its register and immediate fields zero, so fields are added in.
// ADDIU_R0 has rs = 0, so it adds the value to register 0.
constexpr std::uint32_t ADDIU_R0 = 0x24000000;
constexpr std::uint32_t ORI = 0x34000000;
constexpr std::uint32_t LUI = 0x3C000000;
constexpr std::uint32_t ADD = 0x00000020;
constexpr std::uint32_t AT = 1;
constexpr std::uint32_t MTC1 = 0x44800000;

bool bothKnown(const AssemblyState& state) { return state.pcKnown && state.allKnown; }

// "0x" and lower-case digits without leading zeros; the console stays decimal.
std::string hexText(std::uint64_t value) {
    // Sixteen hex digits hold any 64-bit value. to_chars does not null-terminate, so the string is
    // built up to result.ptr.
    char digits[17];
    auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    return "0x" + std::string(digits, result.ptr);
}

void printPc(AssemblyState& state, std::uint32_t pc) {
    state.console() << "PC = " << hexText(pc) << ".\n";
}

std::uint32_t registerField(std::uint32_t registerNumber, int position) {
    // Masking to 5 bits keeps a register number from spilling into the neighbouring field.
    return (registerNumber & 0x1F) << position;
}

bool hasTypes(const OperandList& operands, OperandType first, OperandType second) {
    return operands.type[1] == first && operands.type[2] == second;
}

}  // namespace

DiagnosticCode directiveOrg(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile&) {
    // pc ends up known after a certain org and unknown after an uncertain one, and an uncertain
    // org leaves pc unchanged.
    state.pcKnown = true;
    if (!certain) {
        state.pcKnown = false;
        return DIAG_OK;
    }
    if (operands.type[1] != OPERAND_NUMBER) return DIAG_WRONG_PARAMETER_TYPE;
    pc = operands.value[1];
    // Only the first certain org sets the origin.
    if (state.originPending) {
        state.origin = pc;
        state.originPending = false;
    }
    // Inside obj, pc is still moved; the diagnostic is the only sign of the problem.
    return state.inObj ? DIAG_ORG_IN_OBJ : DIAG_OK;
}

DiagnosticCode directiveLi(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool, OutputFile& output) {
    // Types are checked only once all values are known, since unresolved operands may not have
    // their final types yet.
    if (state.allKnown && !hasTypes(operands, OPERAND_REGISTER, OPERAND_NUMBER))
        return DIAG_WRONG_PARAMETER_TYPE;
    if (bothKnown(state)) {
        const std::uint32_t value = operands.value[2];
        // 0x8000..0xFFFF would be sign-extended by addiu, so ori loads it instead.
        const bool unsignedHalf = value >= 0x8000 && value <= 0xFFFF;
        output.writeWordBigEndian((unsignedHalf ? ORI : ADDIU_R0) +
                                  registerField(operands.value[1], 16) + (value & 0xFFFF));
    }
    pc += 4;
    return DIAG_OK;
}

DiagnosticCode directiveLa(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool, OutputFile& output) {
    if (state.allKnown && !hasTypes(operands, OPERAND_REGISTER, OPERAND_NUMBER))
        return DIAG_WRONG_PARAMETER_TYPE;
    if (bothKnown(state)) {
        const std::uint32_t rt = operands.value[1];
        const std::uint32_t value = operands.value[2];
        // Example: 0x80001234 gives lui rt, 0x8000 and then ori rt, rt, 0x1234. ori zero-extends,
        // so no carry from the low half is needed.
        output.writeWordBigEndian(LUI + registerField(rt, 16) + (value >> 16));
        output.writeWordBigEndian(ORI + registerField(rt, 21) + registerField(rt, 16) +
                                  (value & 0xFFFF));
    }
    pc += 8;
    return DIAG_OK;
}

// Always three words, so that the statement's size never depends on the value.
DiagnosticCode directiveLiS(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool, OutputFile& output) {
    const std::uint16_t valueType = operands.type[2];
    if (operands.type[1] != OPERAND_FPU_REGISTER) return DIAG_WRONG_PARAMETER_TYPE;
    if (state.allKnown && valueType != OPERAND_NUMBER && valueType != OPERAND_FLOAT)
        return DIAG_WRONG_PARAMETER_TYPE;
    // This is the integer reading, replaced below when the operand is a float literal.
    std::uint32_t bits = singleFromInteger(operands.value[2]);
    if (valueType == OPERAND_FLOAT) {
        const FloatBits literal = singleFromLiteral(operands.stringAt(2));
        // A literal that is out of range fails even in a pass that writes nothing.
        if (literal.code != DIAG_OK) return literal.code;
        bits = static_cast<std::uint32_t>(literal.bits);
    }
    if (bothKnown(state)) {
        // Register 1 serves as scratch, so this statement overwrites it.
        output.writeWordBigEndian(LUI + registerField(AT, 16) + (bits >> 16));
        output.writeWordBigEndian(ORI + registerField(AT, 21) + registerField(AT, 16) +
                                  (bits & 0xFFFF));
        // mtc1 takes the general register in bits 16 to 20 and the FPU register in bits 11 to 15.
        output.writeWordBigEndian(MTC1 + registerField(AT, 16) + registerField(operands.value[1], 11));
    }
    pc += 12;
    return DIAG_OK;
}

DiagnosticCode directiveMove(AssemblyState& state, const OperandList& operands,
                             std::uint32_t& pc, bool, OutputFile& output) {
    if (state.allKnown && !hasTypes(operands, OPERAND_REGISTER, OPERAND_REGISTER))
        return DIAG_WRONG_PARAMETER_TYPE;
    if (bothKnown(state))
        output.writeWordBigEndian(ADD + registerField(operands.value[1], 11) +
                                  registerField(operands.value[2], 16));
    pc += 4;
    return DIAG_OK;
}

DiagnosticCode directiveObj(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile&) {
    // This is saved before the nesting check, and objend restores it whatever happened.
    state.objSavedPcKnown = state.pcKnown;
    state.pcKnown = true;
    if (state.inObj) return DIAG_NESTED_OBJ;
    if (!certain) {
        state.pcKnown = false;
        return DIAG_OK;
    }
    if (operands.type[1] != OPERAND_NUMBER) return DIAG_WRONG_PARAMETER_TYPE;
    state.objReturnPc = pc;
    pc = operands.value[1];
    state.objStartPc = pc;
    state.inObj = true;
    return DIAG_OK;
}

DiagnosticCode directiveObjend(AssemblyState& state, const OperandList&, std::uint32_t& pc, bool,
                               OutputFile&) {
    // The state is restored before the inObj check, so it is restored even on the error path.
    state.pcKnown = state.objSavedPcKnown;
    if (!state.inObj) return DIAG_OBJEND_WITHOUT_OBJ;
    // Resume where obj stood, advanced by the size of the block.
    pc = pc - state.objStartPc + state.objReturnPc;
    state.inObj = false;
    return DIAG_OK;
}

DiagnosticCode directiveReport(AssemblyState& state, const OperandList&, std::uint32_t& pc, bool,
                               OutputFile&) {
    // Nothing is printed until pc and all values are known, so passes with guessed values stay
    // quiet.
    if (bothKnown(state)) printPc(state, pc);
    return DIAG_OK;
}

DiagnosticCode directiveOffset(AssemblyState& state, const OperandList&, std::uint32_t&, bool,
                               OutputFile& output) {
    // This prints the output file's position, which differs from pc after an org or obj.
    if (bothKnown(state)) state.console() << "Offset = " << hexText(output.position()) << ".\n";
    return DIAG_OK;
}

DiagnosticCode directiveAssert(AssemblyState& state, const OperandList& operands,
                               std::uint32_t& pc, bool, OutputFile&) {
    if (!bothKnown(state)) return DIAG_OK;
    if (operands.type[1] != OPERAND_NUMBER) return DIAG_WRONG_PARAMETER_TYPE;
    if (pc == operands.value[1]) return DIAG_OK;
    // The actual pc is printed to show what the assertion compared.
    printPc(state, pc);
    return DIAG_ASSERT_FAILED;
}

DiagnosticCode directiveRsp(AssemblyState& state, const OperandList&, std::uint32_t&, bool,
                            OutputFile&) {
    // This changes which mnemonics lookupOpcode finds for later lines.
    state.instructionSet = InstructionSet::Rsp;
    return DIAG_OK;
}

DiagnosticCode directiveCpu(AssemblyState& state, const OperandList&, std::uint32_t&, bool,
                            OutputFile&) {
    state.instructionSet = InstructionSet::Cpu;
    return DIAG_OK;
}

DiagnosticCode directiveWatch(AssemblyState& state, const OperandList& operands, std::uint32_t&,
                              bool, OutputFile&) {
    if (!bothKnown(state)) return DIAG_OK;
    if (operands.type[1] != OPERAND_NUMBER) return DIAG_WRONG_PARAMETER_TYPE;
    // encodeLine compares each statement's starting pc with this address.
    state.watchAddress = operands.value[1];
    state.watchEnabled = true;
    return DIAG_OK;
}

}  // namespace vortel
