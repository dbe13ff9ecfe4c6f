#include "encoder/extension_registers.h"

#include <array>

#include "symbols/symbol_table.h"

namespace vortel {

namespace {

struct NamedRegister {
    std::string_view name;
    std::uint32_t number;
};

constexpr std::array<NamedRegister, 4> FPU_CONTROL_REGISTERS{{
    {"fir", 0},
    {"fcr0", 0},
    {"fcsr", 31},
    {"fcr31", 31},
}};

bool equalsFolded(std::string_view text, std::string_view lowerName) {
    if (text.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (foldLower(text[i]) != lowerName[i]) return false;
    return true;
}

}  // namespace

std::optional<std::uint32_t> fpuRegisterNumber(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || foldLower(name[0]) != 'f') return std::nullopt;
    std::uint32_t number = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(name[i] - '0');
    }
    if (name.size() == 3 && name[1] == '0') return std::nullopt;
    if (number > 31) return std::nullopt;
    return number;
}

std::optional<std::uint32_t> fpuControlRegisterNumber(std::string_view name) {
    for (const NamedRegister& reg : FPU_CONTROL_REGISTERS)
        if (equalsFolded(name, reg.name)) return reg.number;
    return std::nullopt;
}

bool isExtensionRegisterName(std::string_view name) {
    return fpuRegisterNumber(name).has_value() || fpuControlRegisterNumber(name).has_value();
}

}  // namespace vortel
