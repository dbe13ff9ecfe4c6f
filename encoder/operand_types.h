#pragma once
// What an operand turned out to be once the parser read it.

#include <cstdint>

namespace vortel {

enum OperandType : std::uint16_t {
    OPERAND_NUMBER = 0,
    OPERAND_STRING = 1,
    OPERAND_REGISTER = 2,
    OPERAND_INDIRECT = 3,
    OPERAND_COP0 = 4,
    // Beyond the base language: an FPU register (f0 to f31) and a float
    // literal, which keeps its text like a string until a directive converts it.
    OPERAND_FPU_REGISTER = 5,
    OPERAND_FLOAT = 6,
    // A vector register of the RSP, its element above the register number.
    OPERAND_VECTOR = 7,
};

// Where a vector operand's element starts in its value, above the register.
constexpr unsigned VECTOR_ELEMENT_SHIFT = 5;

}  // namespace vortel
