/*
 * Maps the names of registers and vector elements beyond the base language to their field numbers.
 * Named registers come from small constant tables searched by a case-folding linear scan. Numbered
 * names (f, v, and the text inside element brackets) are parsed digit by digit and checked against
 * their ranges. Every function returns nullopt instead of a diagnostic, so the operand parser can
 * fall back to another reading of the same text.
 */
#include "encoder/extension_registers.h"

#include <array>

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// The names are stored in lower case, because equalsFolded folds only the input side.
struct NamedRegister {
    std::string_view name;
    std::uint32_t number;
};

// Two names may share one number: fir and fcr0 both give 0, fcsr and fcr31 both give 31.
constexpr std::array<NamedRegister, 4> FPU_CONTROL_REGISTERS{{
    {"fir", 0},
    {"fcr0", 0},
    {"fcsr", 31},
    {"fcr31", 31},
}};

constexpr std::array<NamedRegister, 3> VECTOR_CONTROL_REGISTERS{{
    {"vco", 0},
    {"vcc", 1},
    {"vce", 2},
}};

constexpr std::array<NamedRegister, 16> RSP_COP0_REGISTERS{{
    {"sp_mem_addr", 0},  {"sp_dram_addr", 1}, {"sp_rd_len", 2},    {"sp_wr_len", 3},
    {"sp_status", 4},    {"sp_dma_full", 5},  {"sp_dma_busy", 6},  {"sp_semaphore", 7},
    {"dpc_start", 8},    {"dpc_end", 9},      {"dpc_current", 10}, {"dpc_status", 11},
    {"dpc_clock", 12},   {"dpc_bufbusy", 13}, {"dpc_pipebusy", 14}, {"dpc_tmem", 15},
}};

// The lengths are compared first, which keeps the indexed loop inside both views. Only `text` is
// folded, so a table name that held a capital letter could never match.
bool equalsFolded(std::string_view text, std::string_view lowerName) {
    if (text.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (foldLower(text[i]) != lowerName[i]) return false;
    return true;
}

template <std::size_t N>
std::optional<std::uint32_t> findNamed(const std::array<NamedRegister, N>& registers,
                                       std::string_view name) {
    // The first matching entry wins.
    for (const NamedRegister& reg : registers)
        if (equalsFolded(name, reg.name)) return reg.number;
    return std::nullopt;
}

// A decimal number of one or two digits.
std::optional<std::uint32_t> smallNumber(std::string_view digits) {
    // With at most two digits the result is at most 99, so it cannot overflow. Leading zeros pass:
    // "07" gives 7.
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    std::uint32_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return number;
}

}  // namespace

std::optional<std::uint32_t> fpuRegisterNumber(std::string_view name) {
    // The cap of three characters keeps the number below 100 before the range check. Examples:
    // "F12" gives 12, "f32" is rejected by the range check, and "f05" is rejected by the
    // leading-zero check.
    if (name.size() < 2 || name.size() > 3 || foldLower(name[0]) != 'f') return std::nullopt;
    std::uint32_t number = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(name[i] - '0');
    }
    // This rejects a leading zero only in the three-character form, so "f0" is still accepted.
    if (name.size() == 3 && name[1] == '0') return std::nullopt;
    if (number > 31) return std::nullopt;
    return number;
}

std::optional<std::uint32_t> fpuControlRegisterNumber(std::string_view name) {
    return findNamed(FPU_CONTROL_REGISTERS, name);
}

std::optional<std::uint32_t> vectorRegisterNumber(std::string_view name) {
    if (name.size() < 2 || foldLower(name[0]) != 'v') return std::nullopt;
    // smallNumber keeps leading zeros, so "v07" gives 7 just as "v7" does.
    const auto number = smallNumber(name.substr(1));
    if (!number || *number > 31) return std::nullopt;
    return number;
}

std::optional<std::uint32_t> vectorElementNumber(std::string_view inside) {
    // Examples: "1q" gives 3 and "2H" gives 6. "2q" matches no unit here, and then fails below
    // because it is two characters with no trailing w.
    if (inside.size() == 2 && inside[0] >= '0' && inside[0] <= '3') {
        const auto index = static_cast<std::uint32_t>(inside[0] - '0');
        const char unit = foldLower(inside[1]);
        if (unit == 'q' && index <= 1) return 2 + index;
        if (unit == 'h') return 4 + index;
    }
    // The w suffix is optional. "3w" first passes the two-character test with no matching unit,
    // then becomes "3" here and gives 11.
    if (!inside.empty() && foldLower(inside.back()) == 'w') inside.remove_suffix(1);
    if (inside.size() != 1 || inside[0] < '0' || inside[0] > '7') return std::nullopt;
    return 8 + static_cast<std::uint32_t>(inside[0] - '0');
}

std::optional<std::uint32_t> laneElementNumber(std::string_view inside) {
    if (inside.size() != 1 || inside[0] < '0' || inside[0] > '7') return std::nullopt;
    return 8 + static_cast<std::uint32_t>(inside[0] - '0');
}

std::optional<std::uint32_t> byteElementNumber(std::string_view inside) {
    // "15" gives 15, while "16" and any three-digit text are rejected.
    const auto number = smallNumber(inside);
    if (!number || *number > 15) return std::nullopt;
    return number;
}

std::optional<std::uint32_t> vectorControlRegisterNumber(std::string_view name) {
    return findNamed(VECTOR_CONTROL_REGISTERS, name);
}

std::optional<std::uint32_t> rspCop0RegisterNumber(std::string_view name) {
    return findNamed(RSP_COP0_REGISTERS, name);
}

}  // namespace vortel
