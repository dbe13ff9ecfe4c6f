#include "encoder/instruction_packer.h"

#include <array>
#include <cstddef>

namespace vortel {

namespace {

constexpr std::uint16_t requiredType(OperandKind kind) {
    switch (kind & KIND_TYPE_MASK) {
        case KIND_TYPE_REGISTER: return OPERAND_REGISTER;
        case KIND_TYPE_INDIRECT: return OPERAND_INDIRECT;
        case KIND_TYPE_COP0: return OPERAND_COP0;
        default: return OPERAND_NUMBER;
    }
}

constexpr std::uint32_t fieldMask(OperandKind kind) {
    switch (kind & KIND_WIDTH_MASK) {
        case KIND_WIDTH_16: return 0xFFFF;
        case KIND_WIDTH_20: return 0xFFFFF;
        case KIND_WIDTH_26: return 0x3FFFFFF;
        default: return 0x1F;
    }
}

// Lowest bit of the field for position codes 0 to 4; other codes never occur.
constexpr unsigned fieldShift(OperandKind kind) {
    constexpr unsigned SHIFTS[8] = {0, 6, 11, 16, 21, 0, 0, 0};
    return SHIFTS[kind & KIND_POSITION_MASK];
}

// The three answers above for every kind, read with one look-up an operand.
struct KindField {
    std::uint32_t mask;
    std::uint16_t type;
    std::uint8_t shift;
};

constexpr std::array<KindField, 256> KIND_FIELDS = [] {
    std::array<KindField, 256> fields{};
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const auto kind = static_cast<OperandKind>(k);
        fields[k] = {fieldMask(kind), requiredType(kind),
                     static_cast<std::uint8_t>(fieldShift(kind))};
    }
    return fields;
}();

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

constexpr std::int32_t BRANCH_MIN = -32768;
constexpr std::int32_t BRANCH_MAX = 32767;

}  // namespace

void applyShortForms(const OpcodeEntry& entry, OperandList& operands) {
    if (hasFlags(entry, OPF_LOAD_STORE) && operands.count == 2) {
        if (operands.type[2] == OPERAND_INDIRECT) {
            copyOperand(operands, 3, 2);
            setOperand(operands, 2, 0, OPERAND_NUMBER);
        } else {
            setOperand(operands, 3, 0, OPERAND_INDIRECT);
        }
        operands.count = 3;
    }
    if (hasFlags(entry, OPF_OMIT_DEST) && operands.count + 1 == entry.operandCount) {
        if (entry.operandCount == 3) copyOperand(operands, 3, 2);
        copyOperand(operands, 2, 1);
        ++operands.count;
    }
}

PackedWord packInstruction(const OpcodeEntry& entry, const OperandList& operands,
                           std::uint32_t pc) {
    PackedWord packed{entry.baseOpcode, DIAG_OK};
    const bool branch = hasFlags(entry, OPF_IMMEDIATE | OPF_PC_RELATIVE);
    for (int i = 1; i <= operands.count && i <= 3; ++i) {
        const OperandKind kind = entry.operandKinds[i - 1];
        const KindField& field = KIND_FIELDS[kind];
        if (operands.type[i] != field.type) return {0, DIAG_WRONG_PARAMETER_TYPE};
        std::uint32_t value = operands.value[i];
        if (branch && (kind & KIND_TYPE_MASK) == KIND_TYPE_NUMBER) {
            // Addresses wrap modulo 2^32, so the distance is read as signed 32 bits.
            const auto distance = static_cast<std::int32_t>(value - (pc + 4));
            const std::int32_t offset = distance / 4;
            if (offset < BRANCH_MIN || offset > BRANCH_MAX)
                return {0, DIAG_BRANCH_OUT_OF_RANGE};
            value = static_cast<std::uint32_t>(offset);
        }
        if ((kind & KIND_WIDTH_MASK) == KIND_WIDTH_26 && hasFlags(entry, OPF_JUMP_TARGET))
            value >>= 2;
        packed.word |= (value & field.mask) << field.shift;
    }
    return packed;
}

}  // namespace vortel
