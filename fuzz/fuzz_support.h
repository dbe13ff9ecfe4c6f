#pragma once
// What several fuzz targets share: a private scratch directory that the
// process works in, and a symbol table with labels in every state.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "symbols/assembly_state.h"

namespace vortel::fuzz {

// Makes a fresh directory (in memory where the machine has /dev/shm) and makes
// it the current one, so relative names like "temp.tmp" land there. Returns its path.
inline std::string enterScratchDirectory(const char* prefix) {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (std::filesystem::is_directory("/dev/shm")) base = "/dev/shm";
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) std::abort();
    return pattern;
}

// Removes everything in the current directory that the last input left behind.
inline void clearCurrentDirectory() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(".", ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

inline void writeFile(const std::string& name, std::string_view content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines reach the encoder as the pass reads them: cut at a NUL, at most 253 characters.
inline std::string_view asSourceLine(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    return text.substr(0, 253);
}

// Built-ins plus a few labels whose values and known flags come from `seed`,
// so lookups meet known and not-yet-known symbols of every kind.
inline void fillSymbols(AssemblyState& state, std::uint32_t seed) {
    static constexpr const char* LABELS[] = {"loop", "data", "far", "x", "end_of_code", "a1b"};
    constexpr std::uint32_t LABEL_COUNT = sizeof(LABELS) / sizeof(LABELS[0]);
    state.symbols.allocate(BUILTIN_SYMBOLS + LABEL_COUNT);
    state.symbols.addBuiltinSymbols();
    for (std::uint32_t i = 0; i < LABEL_COUNT; ++i) {
        const std::uint32_t index = state.symbols.appendLabel(LABELS[i]);
        SymbolRecord& record = state.symbols[index];
        record.value = seed * (i + 1) * 0x9E3779B1u;
        record.known = ((seed >> i) & 1) != 0;
        record.kind = ((seed >> (i + 8)) & 1) != 0 ? SYMBOL_GPR : SYMBOL_VALUE;
        if (record.kind == SYMBOL_GPR) record.value &= 31;
    }
}

}  // namespace vortel::fuzz
