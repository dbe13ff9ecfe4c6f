#pragma once
// One row of an opcode table: a mnemonic or directive, its operand kinds and
// how they are packed. The base language's table and the extensions' tables
// are all made of these rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoder/operand_types.h"
#include "symbols/diagnostics.h"

namespace vortel {

// An operand kind says which operand type a slot wants, how its value is
// packed (mask and lowest bit) and how the parser reads its text. The kinds
// index OPERAND_KINDS, so a new kind is a new row there.
enum OperandKind : std::uint8_t {
    KIND_NONE,
    KIND_RD,        // register, bits 15-11
    KIND_RT,        // register, bits 20-16
    KIND_RS,        // register, bits 25-21
    KIND_BASE,      // (register), bits 25-21
    KIND_C0REG,     // COP0 register, bits 15-11
    KIND_SA,        // shift amount, bits 10-6
    KIND_OP,        // cache operation, bits 20-16
    KIND_IMM,       // immediate or offset, bits 15-0
    KIND_CODE,      // break/syscall code, bits 25-6
    KIND_TARGET,    // jump target, bits 25-0
    // Beyond the base language.
    KIND_FD,         // FPU register, bits 10-6
    KIND_FS,         // FPU register, bits 15-11
    KIND_FT,         // FPU register, bits 20-16
    KIND_FCR,        // FPU control register, bits 15-11, never masked
    KIND_TRAP_CODE,  // trap code, bits 15-6
    KIND_FLOAT,      // float literal or integer expression (data, li.s)
    // The RSP's vector unit and its COP0.
    KIND_VD,         // vector register, bits 10-6
    KIND_VS,         // vector register, bits 15-11
    KIND_VT,         // vector register, bits 20-16, element bits 24-21
    KIND_VD_LANE,    // vector register, bits 10-6, lane bits 15-11 (vrcp and the like)
    KIND_VT_LANE,    // vector register, bits 20-16, lane bits 24-21 (vrcp and the like)
    KIND_VT_BYTE,    // vector register, bits 20-16, byte element bits 10-7 (loads, stores)
    KIND_VS_BYTE,    // vector register, bits 15-11, byte element bits 10-7 (mfc2, mtc2)
    KIND_VCR,        // vector control register, bits 15-11, never masked
    KIND_RSP_C0REG,  // RSP COP0 register, bits 15-11, never masked
    KIND_VOFFSET_1,  // vector load/store byte offset in units of 1 to 16 bytes,
    KIND_VOFFSET_2,  // bits 6-0, a signed count of units
    KIND_VOFFSET_4,
    KIND_VOFFSET_8,
    KIND_VOFFSET_16,
    KIND_COUNT
};

// How the operand parser reads the text of a slot.
enum OperandReading : std::uint8_t {
    READ_EXPRESSION,    // the base language's expression
    READ_FPU_REGISTER,  // only the names f0 to f31
    READ_FPU_CONTROL,   // fir, fcr0, fcsr, fcr31, or an expression
    READ_FLOAT,         // a float literal, or an expression
    READ_VECTOR,        // v0 to v31 with an optional element ([0q], [2h], [5], [5w])
    READ_VECTOR_LANE,   // v0 to v31 with its lane, [0] to [7]
    READ_VECTOR_BYTE,   // v0 to v31 with an optional byte element ([0] to [15])
    READ_VECTOR_CONTROL,  // vco, vcc, vce, or an expression
    READ_RSP_COP0,      // sp_status and the other RSP COP0 names, or an expression
};

// Sixteen bytes, so that the packer finds a kind's row with one shift.
struct OperandKindInfo {
    std::uint16_t type;  // the OperandType the slot wants
    OperandReading reading;
    std::uint8_t shift;
    std::uint32_t mask;
    // A value above the limit is the error outOfRange instead of being masked;
    // most kinds mask every value, and their limit is never exceeded.
    std::uint32_t limit = UINT32_MAX;
    DiagnosticCode outOfRange = DIAG_OK;
    // A vector operand carries its element above the register number; nonzero:
    // the element's field starts here, zero: the slot takes no element.
    std::uint8_t elementShift = 0;
    // Nonzero: the value is a byte offset counted in units of 2^(n-1) bytes,
    // which must be a whole number of units from -64 to 63 (else outOfRange).
    std::uint8_t offsetScale = 0;
};
static_assert(sizeof(OperandKindInfo) == 16);

// Indexed by OperandKind.
inline constexpr std::array<OperandKindInfo, KIND_COUNT> OPERAND_KINDS{{
    {OPERAND_NUMBER, READ_EXPRESSION, 0, 0x1F},                                 // KIND_NONE
    {OPERAND_REGISTER, READ_EXPRESSION, 11, 0x1F},                              // KIND_RD
    {OPERAND_REGISTER, READ_EXPRESSION, 16, 0x1F},                              // KIND_RT
    {OPERAND_REGISTER, READ_EXPRESSION, 21, 0x1F},                              // KIND_RS
    {OPERAND_INDIRECT, READ_EXPRESSION, 21, 0x1F},                              // KIND_BASE
    {OPERAND_COP0, READ_EXPRESSION, 11, 0x1F},                                  // KIND_C0REG
    {OPERAND_NUMBER, READ_EXPRESSION, 6, 0x1F},                                 // KIND_SA
    {OPERAND_NUMBER, READ_EXPRESSION, 16, 0x1F},                                // KIND_OP
    {OPERAND_NUMBER, READ_EXPRESSION, 0, 0xFFFF},                               // KIND_IMM
    {OPERAND_NUMBER, READ_EXPRESSION, 6, 0xFFFFF},                              // KIND_CODE
    {OPERAND_NUMBER, READ_EXPRESSION, 0, 0x3FFFFFF},                            // KIND_TARGET
    {OPERAND_FPU_REGISTER, READ_FPU_REGISTER, 6, 0x1F},                         // KIND_FD
    {OPERAND_FPU_REGISTER, READ_FPU_REGISTER, 11, 0x1F},                        // KIND_FS
    {OPERAND_FPU_REGISTER, READ_FPU_REGISTER, 16, 0x1F},                        // KIND_FT
    {OPERAND_NUMBER, READ_FPU_CONTROL, 11, 0x1F, 0x1F, DIAG_FPU_CONTROL_RANGE}, // KIND_FCR
    {OPERAND_NUMBER, READ_EXPRESSION, 6, 0x3FF},                                // KIND_TRAP_CODE
    {OPERAND_NUMBER, READ_FLOAT, 0, 0xFFFFFFFF},                                // KIND_FLOAT
    {OPERAND_VECTOR, READ_VECTOR, 6, 0x1F},                                     // KIND_VD
    {OPERAND_VECTOR, READ_VECTOR, 11, 0x1F},                                    // KIND_VS
    {OPERAND_VECTOR, READ_VECTOR, 16, 0x1F, UINT32_MAX, DIAG_OK, 21},           // KIND_VT
    {OPERAND_VECTOR, READ_VECTOR_LANE, 6, 0x1F, UINT32_MAX, DIAG_OK, 11},       // KIND_VD_LANE
    {OPERAND_VECTOR, READ_VECTOR_LANE, 16, 0x1F, UINT32_MAX, DIAG_OK, 21},      // KIND_VT_LANE
    {OPERAND_VECTOR, READ_VECTOR_BYTE, 16, 0x1F, UINT32_MAX, DIAG_OK, 7},       // KIND_VT_BYTE
    {OPERAND_VECTOR, READ_VECTOR_BYTE, 11, 0x1F, UINT32_MAX, DIAG_OK, 7},       // KIND_VS_BYTE
    // KIND_VCR
    {OPERAND_NUMBER, READ_VECTOR_CONTROL, 11, 0x1F, 2, DIAG_VECTOR_CONTROL_RANGE},
    {OPERAND_NUMBER, READ_RSP_COP0, 11, 0x1F, 15, DIAG_RSP_COP0_RANGE},         // KIND_RSP_C0REG
    // KIND_VOFFSET_1
    {OPERAND_NUMBER, READ_EXPRESSION, 0, 0x7F, UINT32_MAX, DIAG_VECTOR_OFFSET_1, 0, 1},
    // KIND_VOFFSET_2
    {OPERAND_NUMBER, READ_EXPRESSION, 0, 0x7F, UINT32_MAX, DIAG_VECTOR_OFFSET_2, 0, 2},
    // KIND_VOFFSET_4
    {OPERAND_NUMBER, READ_EXPRESSION, 0, 0x7F, UINT32_MAX, DIAG_VECTOR_OFFSET_4, 0, 3},
    // KIND_VOFFSET_8
    {OPERAND_NUMBER, READ_EXPRESSION, 0, 0x7F, UINT32_MAX, DIAG_VECTOR_OFFSET_8, 0, 4},
    // KIND_VOFFSET_16
    {OPERAND_NUMBER, READ_EXPRESSION, 0, 0x7F, UINT32_MAX, DIAG_VECTOR_OFFSET_16, 0, 5},
}};

// A kind left without its row would read as an empty mask and pack nothing.
constexpr bool everyKindHasItsRow() {
    for (std::size_t kind = KIND_NONE + 1; kind < KIND_COUNT; ++kind)
        if (OPERAND_KINDS[kind].mask == 0) return false;
    return true;
}
static_assert(everyKindHasItsRow());

constexpr std::size_t MAX_OPERAND_FIELDS = 4;

using OpcodeFlags = std::uint16_t;

constexpr OpcodeFlags OPF_NONE = 0x00;
constexpr OpcodeFlags OPF_LOAD_STORE = 0x01;        // "rt, (base)" and "rt, value" short forms
constexpr OpcodeFlags OPF_OMIT_DEST = 0x02;         // one operand fewer repeats operand 1
constexpr OpcodeFlags OPF_OPTIONAL_OPERAND = 0x04;  // no operands at all is accepted too
constexpr OpcodeFlags OPF_VARIABLE_COUNT = 0x08;    // up to 63 operands, count not checked
constexpr OpcodeFlags OPF_JUMP_TARGET = 0x10;       // 26-bit value is a byte address
constexpr OpcodeFlags OPF_PC_RELATIVE = 0x20;       // with OPF_IMMEDIATE: branch offset
constexpr OpcodeFlags OPF_DIRECTIVE = 0x40;         // baseOpcode is a handler slot
constexpr OpcodeFlags OPF_IMMEDIATE = 0x80;
constexpr OpcodeFlags OPF_OPTIONAL_LAST = 0x100;  // the last operand may be left out
constexpr OpcodeFlags OPF_EXTENSION = 0x200;      // beyond the base language
constexpr OpcodeFlags OPF_RSP = 0x400;            // only in RSP mode

// Combinations that keep the table's rows on one line each.
constexpr OpcodeFlags OPF_BRANCH = OPF_IMMEDIATE | OPF_PC_RELATIVE;
constexpr OpcodeFlags OPF_DIRECTIVE_LIST = OPF_DIRECTIVE | OPF_VARIABLE_COUNT;

struct OpcodeEntry {
    std::string_view name;  // lower case, one trailing blank
    std::uint32_t baseOpcode;
    std::uint16_t operandCount;
    std::array<OperandKind, MAX_OPERAND_FIELDS> operandKinds;
    OpcodeFlags flags;
};

}  // namespace vortel
