/*
 * Builds one machine instruction word from a parsed operand list. applyShortForms runs first and
 * rewrites the operand slots in place, so the list takes the full shape of the table entry.
 * packInstruction then checks each operand's type and limit against its OperandKindInfo and ORs
 * the value into the base opcode. Vector elements and scaled offsets go through their own helpers,
 * branch targets become signed word offsets from pc + 4, and jump targets are shifted right by
 * two. Any failure returns word 0 with a diagnostic.
 */
#include "encoder/instruction_packer.h"

#include <array>
#include <cstddef>

namespace vortel {

namespace {

// All three parallel arrays are copied, so a slot's value, type and text stay together.
void copyOperand(OperandList& operands, int to, int from) {
    operands.value[to] = operands.value[from];
    operands.type[to] = operands.type[from];
    operands.text[to] = operands.text[from];
}

void setOperand(OperandList& operands, int index, std::uint32_t value, std::uint16_t type) {
    operands.value[index] = value;
    operands.type[index] = type;
    operands.text[index] = 0;
}

bool hasFlags(const OpcodeEntry& entry, OpcodeFlags flags) {
    return (entry.flags & flags) == flags;
}

// A vector register's element goes to a field of its own; a slot without one
// takes no element.
DiagnosticCode packVector(const OperandKindInfo& field, std::uint32_t value, std::uint32_t& word) {
    // The element sits in the bits above VECTOR_ELEMENT_SHIFT, and the register number sits in the
    // bits below it.
    const std::uint32_t element = value >> VECTOR_ELEMENT_SHIFT;
    if (field.elementShift == 0) {
        if (element != 0) return DIAG_ELEMENT_NOT_ALLOWED;
    } else {
        word |= element << field.elementShift;
    }
    word |= (value & field.mask) << field.shift;
    return DIAG_OK;
}

// A byte offset that must be a whole number of units, -64 to 63 of them.
DiagnosticCode packScaledOffset(const OperandKindInfo& field, std::uint32_t value,
                                std::uint32_t& word) {
    // offsetScale holds log2 of the unit plus one, so 0 can mean an unscaled field. Example:
    // offsetScale 4 gives a unit of 8. An offset of 24 packs 3, 20 fails as not a whole unit, and
    // 512 fails because the largest allowed offset is 63 * 8 = 504.
    const unsigned unitShift = field.offsetScale - 1u;
    const auto offset = static_cast<std::int32_t>(value);
    const std::int32_t unit = 1 << unitShift;
    if (offset % unit != 0 || offset < -64 * unit || offset > 63 * unit) return field.outOfRange;
    // The mask keeps the two's-complement low bits of a negative unit count.
    word |= (static_cast<std::uint32_t>(offset / unit) & field.mask) << field.shift;
    return DIAG_OK;
}

constexpr std::int32_t BRANCH_MIN = -32768;
constexpr std::int32_t BRANCH_MAX = 32767;

}  // namespace

void applyShortForms(const OpcodeEntry& entry, OperandList& operands) {
    // Slots are 1-based. "rt, (base)" moves the base to slot 3 and puts offset 0 in slot 2. "rt,
    // value" adds an indirect base of register 0 as slot 3.
    if (hasFlags(entry, OPF_LOAD_STORE) && operands.count == 2) {
        if (operands.type[2] == OPERAND_INDIRECT) {
            copyOperand(operands, 3, 2);
            setOperand(operands, 2, 0, OPERAND_NUMBER);
        } else {
            setOperand(operands, 3, 0, OPERAND_INDIRECT);
        }
        operands.count = 3;
    }
    // For a three-operand entry, "op rd, rs" becomes "op rd, rd, rs". Slot 3 is copied from slot 2
    // before slot 2 is overwritten by slot 1. For a two-operand entry, "op rd" becomes "op rd,
    // rd".
    if (hasFlags(entry, OPF_OMIT_DEST) && operands.count + 1 == entry.operandCount) {
        if (entry.operandCount == 3) copyOperand(operands, 3, 2);
        copyOperand(operands, 2, 1);
        ++operands.count;
    }
}

PackedWord packInstruction(const OpcodeEntry& entry, const OperandList& operands,
                           std::uint32_t pc) {
    PackedWord packed{entry.baseOpcode, DIAG_OK};
    // Only entries with both flags count as branches.
    const bool branch = hasFlags(entry, OPF_IMMEDIATE | OPF_PC_RELATIVE);
    for (int i = 1; i <= operands.count && i <= static_cast<int>(MAX_OPERAND_FIELDS); ++i) {
        const OperandKind kind = entry.operandKinds[i - 1];
        const OperandKindInfo& field = OPERAND_KINDS[kind];
        if (operands.type[i] != field.type) return {0, DIAG_WRONG_PARAMETER_TYPE};
        std::uint32_t value = operands.value[i];
        // The limit is checked on the raw value, so a branch target is compared as an address,
        // before it becomes an offset.
        if (value > field.limit) return {0, field.outOfRange};
        if (field.type == OPERAND_VECTOR || field.offsetScale != 0) {
            const DiagnosticCode code = field.offsetScale != 0
                                            ? packScaledOffset(field, value, packed.word)
                                            : packVector(field, value, packed.word);
            if (code != DIAG_OK) return {0, code};
            continue;
        }
        if (branch && field.type == OPERAND_NUMBER) {
            // Addresses wrap modulo 2^32, so the distance is read as signed 32 bits.
            const auto distance = static_cast<std::int32_t>(value - (pc + 4));
            const std::int32_t offset = distance / 4;
            if (offset < BRANCH_MIN || offset > BRANCH_MAX)
                return {0, DIAG_BRANCH_OUT_OF_RANGE};
            value = static_cast<std::uint32_t>(offset);
        }
        // The jump field holds a word address, so the two low bits are dropped.
        if (kind == KIND_TARGET && hasFlags(entry, OPF_JUMP_TARGET))
            value >>= 2;
        packed.word |= (value & field.mask) << field.shift;
    }
    return packed;
}

}  // namespace vortel
