#pragma once
// Every operation that judges a source line returns a DiagnosticCode; one
// printer turns it into console text and counts the warnings.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

namespace vortel {

using DiagnosticCode = std::int16_t;

enum DiagnosticClass : int {
    DIAGNOSTIC_SILENT = 0,
    DIAGNOSTIC_WARNING = 1,
    DIAGNOSTIC_ERROR = 2,
};

// Codes with a name of their own; every number in the message table is a valid code.
constexpr DiagnosticCode DIAG_OK = 0;
constexpr DiagnosticCode DIAG_UNKNOWN_INSTRUCTION = 1;
constexpr DiagnosticCode DIAG_TOO_MANY_PARAMETERS = 2;
constexpr DiagnosticCode DIAG_UNEXPECTED_CHARACTERS = 3;
constexpr DiagnosticCode DIAG_LINE_TOO_LONG = 4;
constexpr DiagnosticCode DIAG_PARAMETER_EXPECTED = 5;
constexpr DiagnosticCode DIAG_COMPLEX_EXPRESSION = 6;
constexpr DiagnosticCode DIAG_SYMBOL_NOT_DEFINED = 7;
constexpr DiagnosticCode DIAG_WRONG_PARAMETER_TYPE = 9;
constexpr DiagnosticCode DIAG_SYMBOL_ALREADY_DEFINED = 10;
constexpr DiagnosticCode DIAG_UNTERMINATED_STRING = 11;
constexpr DiagnosticCode DIAG_NON_DIGIT = 12;
constexpr DiagnosticCode DIAG_EQU_WITHOUT_LABEL = 14;
constexpr DiagnosticCode DIAG_VALUE_TOO_BIG = 16;
constexpr DiagnosticCode DIAG_REGISTER_MATH = 17;
constexpr DiagnosticCode DIAG_INDIRECT_SYNTAX = 18;
constexpr DiagnosticCode DIAG_UNCERTAIN = 19;
constexpr DiagnosticCode DIAG_FILE_NOT_FOUND = 21;
constexpr DiagnosticCode DIAG_ILLEGAL_DIRECTIVE = 22;
constexpr DiagnosticCode DIAG_SELF_INCLUDE = 25;
constexpr DiagnosticCode DIAG_MACRO_PARAMETER_COUNT = 26;
constexpr DiagnosticCode DIAG_BRANCH_OUT_OF_RANGE = 28;
constexpr DiagnosticCode DIAG_OBJEND_WITHOUT_OBJ = 29;
constexpr DiagnosticCode DIAG_NESTED_OBJ = 30;
constexpr DiagnosticCode DIAG_ORG_IN_OBJ = 31;
constexpr DiagnosticCode DIAG_ASSERT_FAILED = 32;
constexpr DiagnosticCode DIAG_NESTED_MACRO_NAME = 33;
constexpr DiagnosticCode DIAG_EMPTY_MACRO_PARAMETER = 34;
constexpr DiagnosticCode DIAG_WATCH_HIT = 35;
constexpr DiagnosticCode DIAG_ZERO_SIZED_STRING = 36;
constexpr DiagnosticCode DIAG_DIVIDE_BY_ZERO = 37;
constexpr DiagnosticCode DIAG_FILL_TOO_LARGE = 38;
constexpr DiagnosticCode DIAG_ENDLESS_MACRO = 39;
// Beyond the base language: floating point and alignment.
constexpr DiagnosticCode DIAG_FPU_REGISTER_EXPECTED = 40;
constexpr DiagnosticCode DIAG_FPU_CONTROL_RANGE = 41;
constexpr DiagnosticCode DIAG_BAD_ALIGNMENT = 42;
constexpr DiagnosticCode DIAG_MALFORMED_FLOAT = 43;
constexpr DiagnosticCode DIAG_FLOAT_OUT_OF_RANGE = 44;
// Beyond the base language: the RSP.
constexpr DiagnosticCode DIAG_VECTOR_REGISTER_EXPECTED = 45;
constexpr DiagnosticCode DIAG_BAD_VECTOR_ELEMENT = 46;
constexpr DiagnosticCode DIAG_BAD_BYTE_ELEMENT = 47;
constexpr DiagnosticCode DIAG_VECTOR_CONTROL_RANGE = 48;
constexpr DiagnosticCode DIAG_RSP_COP0_RANGE = 49;
constexpr DiagnosticCode DIAG_NOT_ON_RSP = 50;
constexpr DiagnosticCode DIAG_OUTSIDE_RSP_WINDOW = 51;
constexpr DiagnosticCode DIAG_VECTOR_OFFSET_1 = 52;
constexpr DiagnosticCode DIAG_VECTOR_OFFSET_2 = 53;
constexpr DiagnosticCode DIAG_VECTOR_OFFSET_4 = 54;
constexpr DiagnosticCode DIAG_VECTOR_OFFSET_8 = 55;
constexpr DiagnosticCode DIAG_VECTOR_OFFSET_16 = 56;
constexpr DiagnosticCode DIAG_ELEMENT_NOT_ALLOWED = 57;
constexpr DiagnosticCode DIAG_LANE_EXPECTED = 58;

// Sees every diagnostic that is not silent, as it is printed; another program
// built on the libraries (the linter) reports them in a format of its own.
class DiagnosticObserver {
public:
    virtual ~DiagnosticObserver() = default;
    virtual void onDiagnostic(DiagnosticCode code, DiagnosticClass diagnosticClass,
                              std::uint32_t lineNumber, std::string_view fileName,
                              std::optional<std::string_view> lineText) = 0;
};

// Where diagnostics go and how many warnings were printed in the whole run.
struct Diagnostics {
    std::ostream* out;
    std::int32_t warningCount = 0;
    DiagnosticObserver* observer = nullptr;
};

// The message of a code without its line end, as the printer writes it.
std::string_view diagnosticMessage(DiagnosticCode code);

DiagnosticClass classifyDiagnostic(DiagnosticCode code);

// Prints the diagnostic (nothing for a silent code) and returns its class.
// lineNumber 0 selects the short header without a file name.
DiagnosticClass reportDiagnostic(Diagnostics& diagnostics, DiagnosticCode code,
                                 std::uint32_t lineNumber, std::string_view fileName,
                                 std::optional<std::string_view> lineText);

}  // namespace vortel
