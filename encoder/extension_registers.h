#pragma once
// Register names beyond the base language. They are not symbols: the operand
// parser reads them only in the operand slots that want them, so a label of
// the same name keeps working everywhere else.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vortel {

// f0 to f31 in any letter case, without leading zeros.
std::optional<std::uint32_t> fpuRegisterNumber(std::string_view name);

// fir and fcr0 (0), fcsr and fcr31 (31), in any letter case.
std::optional<std::uint32_t> fpuControlRegisterNumber(std::string_view name);

// True when `name` is one of the names above.
bool isExtensionRegisterName(std::string_view name);

}  // namespace vortel
