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

// v0 to v31, also v00 to v09, in any letter case.
std::optional<std::uint32_t> vectorRegisterNumber(std::string_view name);

// The element inside the brackets of a computational op's vector operand:
// 0q and 1q (2, 3), 0h to 3h (4 to 7), N or Nw for lane N (8 + N).
std::optional<std::uint32_t> vectorElementNumber(std::string_view inside);

// The lane inside the brackets of a single-lane op's register: N for lane N
// (8 + N), nothing else.
std::optional<std::uint32_t> laneElementNumber(std::string_view inside);

// The raw byte index 0 to 15 inside the brackets of a load, store or move.
std::optional<std::uint32_t> byteElementNumber(std::string_view inside);

// vco (0), vcc (1), vce (2).
std::optional<std::uint32_t> vectorControlRegisterNumber(std::string_view name);

// sp_mem_addr (0) to dpc_tmem (15), the RSP's COP0 registers.
std::optional<std::uint32_t> rspCop0RegisterNumber(std::string_view name);

}  // namespace vortel
