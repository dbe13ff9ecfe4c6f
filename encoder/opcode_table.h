/*
 * Builds the instruction vocabulary at compile time. A base table of 124 rows is joined with the
 * CPU extension, FPU and RSP tables into OPCODES, whose indices the lookup and its callers share.
 * Each row holds a name with one trailing blank, a base word, an operand count, operand kinds and
 * flags. Static asserts check that exactly the rows past the base carry OPF_EXTENSION.
 * RSP_SCALAR_WORDS names the rows outside the RSP table that RSP mode still takes, and
 * opcode_table.cpp turns that list into a per-row flag used by lookupOpcode.
 */
#pragma once
// The assembler's vocabulary: every mnemonic and directive, with how its
// operands are checked and packed into a MIPS R4300i instruction word.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "encoder/opcode_entry.h"
#include "symbols/assembly_state.h"

namespace vortel {

// This is the number of base rows and also the first extension index, since extensionsAreMarked
// requires OPF_EXTENSION on exactly the rows from here on. Each row lists three operand kinds for
// a four-slot array, and the fourth is value-initialised to KIND_NONE, which is zero. In directive
// rows the base word is a handler slot (org carries 7). In the other rows it is the instruction
// word itself, such as nop's 0, which equals sll's base word.
constexpr std::size_t OPCODE_COUNT = 124;

// Row order is meaning: the lookup takes the first entry that matches.
inline constexpr std::array<OpcodeEntry, OPCODE_COUNT> OPCODE_TABLE{{
    {"lb ", 0x80000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 0
    {"lbu ", 0x90000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 1
    {"ld ", 0xDC000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 2
    {"ldl ", 0x68000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 3
    {"ldr ", 0x6C000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 4
    {"lh ", 0x84000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 5
    {"lhu ", 0x94000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 6
    {"ll ", 0xC0000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 7
    {"lld ", 0xD0000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 8
    {"lw ", 0x8C000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 9
    {"lwl ", 0x88000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 10
    {"lwr ", 0x98000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 11
    {"lwu ", 0x9C000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 12
    {"sb ", 0xA0000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 13
    {"sc ", 0xE0000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 14
    {"scd ", 0xF0000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 15
    {"sd ", 0xFC000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 16
    {"sdl ", 0xB0000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 17
    {"sdr ", 0xB4000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 18
    {"sh ", 0xA4000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 19
    {"sw ", 0xAC000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 20
    {"swl ", 0xA8000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 21
    {"swr ", 0xB8000000, 3, {KIND_RT, KIND_IMM, KIND_BASE}, OPF_LOAD_STORE},  // 22
    {"sync ", 0x0000000F, 0, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_NONE},  // 23
    {"add ", 0x00000020, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 24
    {"addi ", 0x20000000, 3, {KIND_RT, KIND_RS, KIND_IMM}, OPF_IMMEDIATE | OPF_OMIT_DEST},  // 25
    {"addiu ", 0x24000000, 3, {KIND_RT, KIND_RS, KIND_IMM}, OPF_IMMEDIATE | OPF_OMIT_DEST},  // 26
    {"addu ", 0x00000021, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 27
    {"and ", 0x00000024, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 28
    {"andi ", 0x30000000, 3, {KIND_RT, KIND_RS, KIND_IMM}, OPF_IMMEDIATE | OPF_OMIT_DEST},  // 29
    {"dadd ", 0x0000002C, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 30
    {"daddi ", 0x60000000, 3, {KIND_RT, KIND_RS, KIND_IMM}, OPF_IMMEDIATE | OPF_OMIT_DEST},  // 31
    {"daddiu ", 0x64000000, 3, {KIND_RT, KIND_RS, KIND_IMM}, OPF_IMMEDIATE | OPF_OMIT_DEST},  // 32
    {"daddu ", 0x0000002D, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 33
    {"ddiv ", 0x0000001E, 2, {KIND_RS, KIND_RT, KIND_NONE}, OPF_NONE},  // 34
    {"div ", 0x0000001A, 2, {KIND_RS, KIND_RT, KIND_NONE}, OPF_NONE},  // 35
    {"divu ", 0x0000001B, 2, {KIND_RS, KIND_RT, KIND_NONE}, OPF_NONE},  // 36
    {"dmult ", 0x0000001C, 2, {KIND_RS, KIND_RT, KIND_NONE}, OPF_NONE},  // 37
    {"dmultu ", 0x0000001D, 2, {KIND_RS, KIND_RT, KIND_NONE}, OPF_NONE},  // 38
    {"dsll ", 0x00000038, 3, {KIND_RD, KIND_RT, KIND_SA}, OPF_OMIT_DEST},  // 39
    {"dsll32 ", 0x0000003C, 3, {KIND_RD, KIND_RT, KIND_SA}, OPF_OMIT_DEST},  // 40
    {"dsllv ", 0x00000014, 3, {KIND_RD, KIND_RT, KIND_RS}, OPF_OMIT_DEST},  // 41
    {"dsra ", 0x0000003B, 3, {KIND_RD, KIND_RT, KIND_SA}, OPF_OMIT_DEST},  // 42
    {"dsra32 ", 0x0000003F, 3, {KIND_RD, KIND_RT, KIND_SA}, OPF_OMIT_DEST},  // 43
    {"dsrav ", 0x00000017, 3, {KIND_RD, KIND_RT, KIND_RS}, OPF_OMIT_DEST},  // 44
    {"dsrl ", 0x0000003A, 3, {KIND_RD, KIND_RT, KIND_SA}, OPF_OMIT_DEST},  // 45
    {"dsrl32 ", 0x0000003E, 3, {KIND_RD, KIND_RT, KIND_SA}, OPF_OMIT_DEST},  // 46
    {"dsrlv ", 0x00000016, 3, {KIND_RD, KIND_RT, KIND_RS}, OPF_OMIT_DEST},  // 47
    {"dsub ", 0x0000002E, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 48
    {"dsubu ", 0x0000002F, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 49
    {"lui ", 0x3C000000, 2, {KIND_RT, KIND_IMM, KIND_NONE}, OPF_NONE},  // 50
    {"mfhi ", 0x00000010, 1, {KIND_RD, KIND_NONE, KIND_NONE}, OPF_NONE},  // 51
    {"mflo ", 0x00000012, 1, {KIND_RD, KIND_NONE, KIND_NONE}, OPF_NONE},  // 52
    {"mthi ", 0x00000011, 1, {KIND_RS, KIND_NONE, KIND_NONE}, OPF_NONE},  // 53
    {"mtlo ", 0x00000013, 1, {KIND_RS, KIND_NONE, KIND_NONE}, OPF_NONE},  // 54
    {"mult ", 0x00000018, 2, {KIND_RS, KIND_RT, KIND_NONE}, OPF_NONE},  // 55
    {"multu ", 0x00000019, 2, {KIND_RS, KIND_RT, KIND_NONE}, OPF_NONE},  // 56
    {"nor ", 0x00000027, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 57
    {"or ", 0x00000025, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 58
    {"ori ", 0x34000000, 3, {KIND_RT, KIND_RS, KIND_IMM}, OPF_IMMEDIATE | OPF_OMIT_DEST},  // 59
    {"sll ", 0x00000000, 3, {KIND_RD, KIND_RT, KIND_SA}, OPF_OMIT_DEST},  // 60
    {"sllv ", 0x00000004, 3, {KIND_RD, KIND_RT, KIND_RS}, OPF_OMIT_DEST},  // 61
    {"slt ", 0x0000002A, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_NONE},  // 62
    {"slti ", 0x28000000, 3, {KIND_RT, KIND_RS, KIND_IMM}, OPF_IMMEDIATE},  // 63
    {"sltiu ", 0x2C000000, 3, {KIND_RT, KIND_RS, KIND_IMM}, OPF_IMMEDIATE},  // 64
    {"sltu ", 0x0000002B, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_NONE},  // 65
    {"sra ", 0x00000003, 3, {KIND_RD, KIND_RT, KIND_SA}, OPF_OMIT_DEST},  // 66
    {"srav ", 0x00000007, 3, {KIND_RD, KIND_RT, KIND_RS}, OPF_OMIT_DEST},  // 67
    {"srl ", 0x00000002, 3, {KIND_RD, KIND_RT, KIND_SA}, OPF_OMIT_DEST},  // 68
    {"srlv ", 0x00000006, 3, {KIND_RD, KIND_RT, KIND_RS}, OPF_OMIT_DEST},  // 69
    {"sub ", 0x00000022, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 70
    {"subu ", 0x00000023, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 71
    {"xor ", 0x00000026, 3, {KIND_RD, KIND_RS, KIND_RT}, OPF_OMIT_DEST},  // 72
    {"xori ", 0x38000000, 3, {KIND_RT, KIND_RS, KIND_IMM}, OPF_IMMEDIATE | OPF_OMIT_DEST},  // 73
    {"beq ", 0x10000000, 3, {KIND_RS, KIND_RT, KIND_IMM}, OPF_BRANCH},  // 74
    {"beql ", 0x50000000, 3, {KIND_RS, KIND_RT, KIND_IMM}, OPF_BRANCH},  // 75
    {"bgez ", 0x04010000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 76
    {"bgezal ", 0x04110000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 77
    {"bgezall ", 0x04130000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 78
    {"bgezl ", 0x04030000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 79
    {"bgtz ", 0x1C000000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 80
    {"bgtzl ", 0x5C000000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 81
    {"blez ", 0x18000000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 82
    {"blezl ", 0x58000000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 83
    {"bltz ", 0x04000000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 84
    {"bltzal ", 0x04100000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 85
    {"bltzall ", 0x04120000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 86
    {"bltzl ", 0x04020000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 87
    {"bne ", 0x14000000, 3, {KIND_RS, KIND_RT, KIND_IMM}, OPF_BRANCH},  // 88
    {"bnel ", 0x54000000, 3, {KIND_RS, KIND_RT, KIND_IMM}, OPF_BRANCH},  // 89
    {"j ", 0x08000000, 1, {KIND_TARGET, KIND_NONE, KIND_NONE}, OPF_JUMP_TARGET},  // 90
    {"jal ", 0x0C000000, 1, {KIND_TARGET, KIND_NONE, KIND_NONE}, OPF_JUMP_TARGET},  // 91
    {"jalr ", 0x00000009, 2, {KIND_RS, KIND_RD, KIND_NONE}, OPF_NONE},  // 92
    {"jr ", 0x00000008, 1, {KIND_RS, KIND_NONE, KIND_NONE}, OPF_NONE},  // 93
    {"db ", 0x00000000, 0, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE_LIST},  // 94
    {"dh ", 0x00000001, 0, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE_LIST},  // 95
    {"dw ", 0x00000002, 0, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE_LIST},  // 96
    {"dcb ", 0x00000003, 2, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 97
    {"dch ", 0x00000004, 2, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 98
    {"dcw ", 0x00000005, 2, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 99
    {"incbin ", 0x00000006, 1, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 100
    {"org ", 0x00000007, 1, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 101
    {"nop ", 0x00000000, 0, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_NONE},  // 102
    {"li ", 0x00000008, 2, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 103
    {"la ", 0x00000009, 2, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 104
    {"move ", 0x0000000A, 2, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 105
    {"break ", 0x0000000D, 1, {KIND_CODE, KIND_NONE, KIND_NONE}, OPF_OPTIONAL_OPERAND},  // 106
    {"syscall ", 0x0000000C, 1, {KIND_CODE, KIND_NONE, KIND_NONE}, OPF_OPTIONAL_OPERAND},  // 107
    {"cache ", 0xBC000000, 3, {KIND_OP, KIND_IMM, KIND_BASE}, OPF_NONE},  // 108
    {"eret ", 0x42000018, 0, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_NONE},  // 109
    {"mfc0 ", 0x40000000, 2, {KIND_RT, KIND_C0REG, KIND_NONE}, OPF_NONE},  // 110
    {"mtc0 ", 0x40800000, 2, {KIND_RT, KIND_C0REG, KIND_NONE}, OPF_NONE},  // 111
    {"bnez ", 0x14000000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 112
    {"bnezl ", 0x54000000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 113
    {"beqz ", 0x10000000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 114
    {"beqzl ", 0x50000000, 2, {KIND_RS, KIND_IMM, KIND_NONE}, OPF_BRANCH},  // 115
    {"neg ", 0x00000022, 2, {KIND_RD, KIND_RT, KIND_NONE}, OPF_OMIT_DEST},  // 116
    {"negu ", 0x00000023, 2, {KIND_RD, KIND_RT, KIND_NONE}, OPF_OMIT_DEST},  // 117
    {"obj ", 0x0000000B, 1, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 118
    {"objend ", 0x0000000C, 0, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 119
    {"report ", 0x0000000D, 0, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 120
    {"offset ", 0x0000000E, 0, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 121
    {"assert ", 0x0000000F, 1, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 122
    {"watch ", 0x00000010, 1, {KIND_NONE, KIND_NONE, KIND_NONE}, OPF_DIRECTIVE},  // 123
}};

// Because joinTables puts this table first, its rows keep indices 0 to 123 in OPCODES, and the
// first extension row lands at 124. The rows for neg and negu reuse the words of sub and subu but
// have only RD and RT slots, so no slot fills RS, bits 25-21. In the same way, bnez, bnezl, beqz
// and beqzl reuse the words of bne, bnel, beq and beql and have no RT slot.
static_assert(OPCODE_TABLE.size() == 124);

}  // namespace vortel

#include "encoder/cpu_extension_table.h"
#include "encoder/fpu_table.h"
#include "encoder/rsp_table.h"

namespace vortel {

namespace detail {

// Concatenates any number of row arrays in argument order, and the result's size is the fold of
// the sizes. For tables of 124, a, b and c rows the result has 124 + a + b + c rows, and row i of
// the second table lands at 124 + i. Because the join is constexpr, the hash indexes in
// opcode_table.cpp can also be built from OPCODES while compiling.
template <std::size_t... Sizes>
constexpr auto joinTables(const std::array<OpcodeEntry, Sizes>&... tables) {
    // Every entry starts value-initialised, with an empty name and KIND_NONE slots. The copies
    // then overwrite all of them, because the sizes add up exactly.
    std::array<OpcodeEntry, (Sizes + ...)> all{};
    // This is where the next table's copy begins. The comma fold below evaluates left to right, so
    // each std::copy writes at the current offset before at advances by that table's size: 0, then
    // 124, then 124 plus the second table's size.
    std::size_t at = 0;
    ((std::copy(tables.begin(), tables.end(), all.begin() + at), at += tables.size()), ...);
    // The array is returned by value, so OPCODES holds its own copy of every row.
    return all;
}

}  // namespace detail

// Every row the assembler knows: the base table first, so its indices and its
// first-match order stand, then the extensions. Indices returned by
// lookupOpcode are indices into this array.
inline constexpr auto OPCODES =
    detail::joinTables(OPCODE_TABLE, CPU_EXTENSION_TABLE, FPU_TABLE, RSP_TABLE);

// Returns true when each row's OPF_EXTENSION flag agrees with its position: a row below
// OPCODE_COUNT must lack the flag, and every later row must have it. Row 123, watch, has only
// OPF_DIRECTIVE, so false is compared with false and the check passes. An extension row without
// the flag would compare false with true.
constexpr bool extensionsAreMarked() {
    for (std::size_t i = 0; i < OPCODES.size(); ++i)
        if (((OPCODES[i].flags & OPF_EXTENSION) != 0) != (i >= OPCODE_COUNT)) return false;
    return true;
}
// A mislabelled row stops the build here instead of blurring the boundary between base and
// extension rows.
static_assert(extensionsAreMarked());

// The words that RSP mode accepts besides its own rows: the RSP's scalar
// instructions, the pseudo-instructions made of them, and the directives.
inline constexpr auto RSP_SCALAR_WORDS = std::to_array<std::string_view>({
    "add", "addi", "addiu", "addu", "and", "andi", "sub", "subu", "or", "ori", "xor", "xori",
    "nor", "slt", "slti", "sltiu", "sltu", "sll", "srl", "sra", "sllv", "srlv", "srav", "lui",
    "lb", "lbu", "lh", "lhu", "lw", "sb", "sh", "sw", "j", "jal", "jr", "jalr", "beq", "bne",
    "bgez", "bgtz", "blez", "bltz", "bgezal", "bltzal", "break", "nop", "li", "la", "move",
    "beqz", "bnez", "b", "bal",
    // Every directive but li.s, which is an FPU word.
    "db", "dh", "dw", "dcb", "dch", "dcw", "incbin", "org", "obj", "objend", "report", "offset",
    "assert", "watch", "align", "float", "double", "rsp", "cpu"});

// True when RSP mode takes the row: one of its own, or one named above.
bool acceptedOnRsp(std::size_t index);

// Holds the result of lookupOpcode: the row that matched, where the word stopped, and whether RSP
// mode refuses that row.
struct OpcodeMatch {
    // This indexes OPCODES, not OPCODE_TABLE. In RSP mode it may point to an RSP row or to any
    // other row, because the RSP index adds the RSP rows first and then all the others. When two
    // rows share a name, the row added first wins.
    std::size_t index = 0;
    // Points one past the last name character, so it may equal the line's length: for "  sync" at
    // position 2 it is 6. The lookup reads at most 15 characters and returns nothing if a symbol
    // character still follows, so a match never stops inside a longer word.
    std::size_t end = 0;  // the delimiter that ended the word
    // Set only in RSP mode, for a row that is neither an RSP row nor named in RSP_SCALAR_WORDS.
    // For example, ld (base row 2) is still found in RSP mode with this flag set, so it can be
    // refused by name. CPU mode never sets it, and in that mode a name held only by the RSP table
    // is not found.
    bool notOnRsp = false;  // a word of the CPU that RSP mode refuses
};

// The first entry whose name is the whole word at `position`, in any letter
// case. In RSP mode the RSP's rows come first, and the CPU's words that the
// RSP lacks are found with notOnRsp set; in CPU mode the RSP's rows are not
// there at all.
std::optional<OpcodeMatch> lookupOpcode(std::string_view line, std::size_t position,
                                        InstructionSet set = InstructionSet::Cpu);

}  // namespace vortel
