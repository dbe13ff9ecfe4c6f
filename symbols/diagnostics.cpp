/*
 * Maps diagnostic codes to a class and a message through one fixed table, and prints them. The
 * codes are sparse, so every lookup scans the table for a matching code instead of indexing it. A
 * code missing from the table classifies as an error and prints as "Unknown error #n".
 * reportDiagnostic classifies first, lets any observer see the diagnostic before the console does,
 * and counts warnings in the shared Diagnostics record.
 */
#include "symbols/diagnostics.h"

#include <array>

namespace vortel {

namespace {

struct DiagnosticEntry {
    DiagnosticCode code;
    DiagnosticClass diagnosticClass;
    const char* message;
};

// Entries ascend by code with gaps (8, 13, 15 and others are absent), so code 9 sits at position
// 8. Codes 0 and 19 are silent, with empty messages. Every other message ends in '\n', which the
// printer relies on and diagnosticMessage strips. Adding an entry means raising the 52 in the
// type.
constexpr std::array<DiagnosticEntry, 52> DIAGNOSTIC_TABLE{{
    {0, DIAGNOSTIC_SILENT, ""},
    {1, DIAGNOSTIC_ERROR, "Unknown instruction.\n"},
    {2, DIAGNOSTIC_ERROR, "Too many parameters.\n"},
    {3, DIAGNOSTIC_ERROR, "Unexpected characters at end of line.\n"},
    {4, DIAGNOSTIC_ERROR, "Line too long.\n"},
    {5, DIAGNOSTIC_ERROR, "Parameter expected.\n"},
    {6, DIAGNOSTIC_ERROR, "Error in complex expression.\n"},
    {7, DIAGNOSTIC_ERROR, "Symbol not defined.\n"},
    {9, DIAGNOSTIC_ERROR, "Wrong type of parameter.\n"},
    {10, DIAGNOSTIC_ERROR, "Symbol already defined.\n"},
    {11, DIAGNOSTIC_ERROR, "Unterminated string.\n"},
    {12, DIAGNOSTIC_ERROR, "Non-digit character found in numeric value.\n"},
    {14, DIAGNOSTIC_ERROR, "EQU and EQUR need to be used with a label.\n"},
    {16, DIAGNOSTIC_WARNING, "Value too big, 32-bit maximum.\n"},
    {17, DIAGNOSTIC_ERROR, "Math operations cannot be performed on registers.\n"},
    {18, DIAGNOSTIC_ERROR, "Syntax error in indirect addressing mode (reg).\n"},
    {19, DIAGNOSTIC_SILENT, ""},
    {21, DIAGNOSTIC_ERROR, "File not found.\n"},
    {22, DIAGNOSTIC_ERROR, "Illegal directive.\n"},
    {25, DIAGNOSTIC_ERROR, "A file cannot be included from within itself.\n"},
    {26, DIAGNOSTIC_ERROR, "Wrong number of macro parameters.\n"},
    {28, DIAGNOSTIC_WARNING, "Branch out of range.\n"},
    {29, DIAGNOSTIC_WARNING, "OBJEND without OBJ.\n"},
    {30, DIAGNOSTIC_WARNING, "Cannot nest OBJs.\n"},
    {31, DIAGNOSTIC_WARNING, "An ORG within an OBJ can cause unwanted results.\n"},
    {32, DIAGNOSTIC_ERROR, "Assert failed.\n"},
    {33, DIAGNOSTIC_WARNING, "Macro name contains another macro name.\n"},
    {34, DIAGNOSTIC_ERROR, "Macro parameter cannot have zero length.\n"},
    {35, DIAGNOSTIC_WARNING, "PC == watchpoint.\n"},
    {36, DIAGNOSTIC_WARNING, "Attempt to make a zero sized string.\n"},
    {37, DIAGNOSTIC_ERROR, "Divide by zero.\n"},
    {38, DIAGNOSTIC_ERROR, "Fill count too large.\n"},
    {39, DIAGNOSTIC_ERROR, "Macro expansion does not end.\n"},
    {40, DIAGNOSTIC_ERROR, "FPU register expected (f0 to f31).\n"},
    {41, DIAGNOSTIC_ERROR, "FPU control register must be fir, fcsr or a number from 0 to 31.\n"},
    {42, DIAGNOSTIC_ERROR, "Alignment must be a power of two from 2 to 65536.\n"},
    {43, DIAGNOSTIC_ERROR, "Malformed float literal.\n"},
    {44, DIAGNOSTIC_ERROR, "Float value out of range.\n"},
    {45, DIAGNOSTIC_ERROR, "Vector register expected (v0 to v31).\n"},
    {46, DIAGNOSTIC_ERROR, "Vector element must be [0q], [1q], [0h] to [3h], or [0] to [7].\n"},
    {47, DIAGNOSTIC_ERROR, "Byte element must be [0] to [15].\n"},
    {48, DIAGNOSTIC_ERROR, "Vector control register must be vco, vcc, vce or a number from 0 to 2.\n"},
    {49, DIAGNOSTIC_ERROR, "RSP COP0 register must be an RSP register name or a number from 0 to 15.\n"},
    {50, DIAGNOSTIC_ERROR, "The RSP does not have this instruction.\n"},
    {51, DIAGNOSTIC_ERROR, "Target lies outside the instruction's 4 KB window.\n"},
    {52, DIAGNOSTIC_ERROR, "Vector offset must be from -64 to 63.\n"},
    {53, DIAGNOSTIC_ERROR, "Vector offset must be a multiple of 2 from -128 to 126.\n"},
    {54, DIAGNOSTIC_ERROR, "Vector offset must be a multiple of 4 from -256 to 252.\n"},
    {55, DIAGNOSTIC_ERROR, "Vector offset must be a multiple of 8 from -512 to 504.\n"},
    {56, DIAGNOSTIC_ERROR, "Vector offset must be a multiple of 16 from -1024 to 1008.\n"},
    {57, DIAGNOSTIC_ERROR, "Element not allowed here.\n"},
    {58, DIAGNOSTIC_ERROR, "Single-lane op needs a lane [0] to [7] on each register.\n"},
}};

// The first entry with the code wins; an unlisted code such as 8, or any negative one, gives
// nullptr.
const DiagnosticEntry* findEntry(DiagnosticCode code) {
    for (const DiagnosticEntry& entry : DIAGNOSTIC_TABLE)
        if (entry.code == code) return &entry;
    return nullptr;
}

}  // namespace

std::string_view diagnosticMessage(DiagnosticCode code) {
    const DiagnosticEntry* entry = findEntry(code);
    // An unknown code gives an empty view, as silent codes 0 and 19 do through their empty
    // messages.
    if (entry == nullptr) return {};
    std::string_view message = entry->message;
    // The emptiness check guards back() for the silent codes: "Divide by zero.\n" becomes "Divide
    // by zero.".
    if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    return message;
}

DiagnosticClass classifyDiagnostic(DiagnosticCode code) {
    const DiagnosticEntry* entry = findEntry(code);
    // Unknown codes count as errors, so a code missing from the table is never dropped silently.
    return entry != nullptr ? entry->diagnosticClass : DIAGNOSTIC_ERROR;
}

DiagnosticClass reportDiagnostic(Diagnostics& diagnostics, DiagnosticCode code,
                                 std::uint32_t lineNumber, std::string_view fileName,
                                 std::optional<std::string_view> lineText) {
    const DiagnosticClass diagnosticClass = classifyDiagnostic(code);
    // A silent code returns before the observer, the output and the warning count.
    if (diagnosticClass == DIAGNOSTIC_SILENT) return diagnosticClass;
    if (diagnostics.observer != nullptr)
        diagnostics.observer->onDiagnostic(code, diagnosticClass, lineNumber, fileName, lineText);

    std::ostream& out = *diagnostics.out;
    const char* kind = diagnosticClass == DIAGNOSTIC_WARNING ? "Warning" : "Error";
    if (lineNumber != 0)
        out << '\n' << kind << ' ' << fileName << ' ' << lineNumber << ": ";
    else
        out << '\n' << kind << ": ";
    // Only warnings are counted; errors leave warningCount alone.
    if (diagnosticClass == DIAGNOSTIC_WARNING) ++diagnostics.warningCount;

    if (const DiagnosticEntry* entry = findEntry(code))
        out << entry->message;
    else
        out << "Unknown error #" << code << '\n';
    if (lineText) out << *lineText << '\n';
    return diagnosticClass;
}

}  // namespace vortel
