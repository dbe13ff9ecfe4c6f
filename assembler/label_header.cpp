/*
 * Writes an assembler header that holds an assert line with the origin, then an equ line for each
 * exported value symbol, and ends with an incbin of the output binary.
 */
#include "assembler/label_header.h"

#include <cstdio>

#include "assembler/version.h"
#include "platform/text_file.h"

namespace vortel {

namespace {
std::string hex(std::uint32_t value) {
    char text[16];
    // "%x" gives lower-case hex with no padding, so 48 becomes "0x30".
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

bool isExported(const SymbolRecord& record) {
    return record.kind == SYMBOL_VALUE && record.exported;
}
}  // namespace

bool writeLabelHeader(const AssemblyState& state, const std::string& headerName,
                      const std::string& outputName) {
    TextWriter header;
    if (!header.create(headerName)) return false;
    header.writeLine(std::string("; VORTEL v") + VERSION_TEXT + " header file.");
    header.writeLine(" assert " + hex(state.origin));
    const SymbolTable& symbols = state.symbols;
    // Built-in symbols below BUILTIN_SYMBOLS are skipped. Every slot up to capacity is visited,
    // and isExported passes only exported value symbols.
    for (std::uint32_t index = BUILTIN_SYMBOLS; index < symbols.capacity(); ++index) {
        const SymbolRecord& record = symbols[index];
        if (isExported(record)) header.writeLine(record.name + " equ " + hex(record.value));
    }
    header.writeLine(" incbin \"" + outputName + "\"");
    return header.close();
}

}  // namespace vortel
