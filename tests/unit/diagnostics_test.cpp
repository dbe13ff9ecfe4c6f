/*
 * Checks the diagnostic layer. classifyDiagnostic must map a fixed set of codes to warnings, 0 and
 * 19 to silence, and every other code to an error. reportDiagnostic must print a blank line, then
 * a header naming the file and line unless the line number is 0. After that comes the message, or
 * "Unknown error #n" for a code without one, and then the source line when one is given.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "symbols/diagnostics.h"

namespace vortel {
namespace {

TEST(DiagnosticClassification, WarningsSilentAndErrorsAreExactlyTheListedCodes) {
    const std::set<int> warnings{16, 28, 29, 30, 31, 33, 35, 36};
    const std::set<int> silent{0, 19};
    // The sweep includes negative and unlisted codes, so every code outside the two sets must
    // classify as an error.
    for (int code = -5; code <= 45; ++code) {
        const DiagnosticClass expected = warnings.count(code) ? DIAGNOSTIC_WARNING
                                         : silent.count(code) ? DIAGNOSTIC_SILENT
                                                              : DIAGNOSTIC_ERROR;
        EXPECT_EQ(classifyDiagnostic(static_cast<DiagnosticCode>(code)), expected) << code;
    }
}

struct ReportCase {
    DiagnosticCode code;
    std::uint32_t lineNumber;
    std::optional<std::string_view> lineText;
    const char* printed;
    DiagnosticClass result;
    int warningsAdded;
};

TEST(ReportDiagnostic, PrintsHeaderMessageAndLine) {
    // A line number of 0 drops the file and number from the header. The largest 32-bit line number
    // prints in full as unsigned.
    const ReportCase cases[] = {
        {0, 5, "x", "", DIAGNOSTIC_SILENT, 0},
        {19, 5, "x", "", DIAGNOSTIC_SILENT, 0},
        {1, 12, "  foo r1", "\nError main.asm 12: Unknown instruction.\n  foo r1\n",
         DIAGNOSTIC_ERROR, 0},
        {28, 40, " beq t0, t1, far", "\nWarning main.asm 40: Branch out of range.\n beq t0, t1, far\n",
         DIAGNOSTIC_WARNING, 1},
        {33, 0, "ldx", "\nWarning: Macro name contains another macro name.\nldx\n",
         DIAGNOSTIC_WARNING, 1},
        {4, 7, std::nullopt, "\nError main.asm 7: Line too long.\n", DIAGNOSTIC_ERROR, 0},
        {13, 3, "line", "\nError main.asm 3: Unknown error #13\nline\n", DIAGNOSTIC_ERROR, 0},
        {-2, 0, std::nullopt, "\nError: Unknown error #-2\n", DIAGNOSTIC_ERROR, 0},
        {39, 0, std::nullopt, "\nError: Macro expansion does not end.\n", DIAGNOSTIC_ERROR, 0},
        {38, 4294967295u, "dcb -1, 0",
         "\nError main.asm 4294967295: Fill count too large.\ndcb -1, 0\n", DIAGNOSTIC_ERROR, 0},
    };
    for (const ReportCase& c : cases) {
        std::ostringstream out;
        Diagnostics diagnostics{&out};
        // Starting from 3 shows that a warning adds one to the existing count, and that errors and
        // silent codes add nothing.
        diagnostics.warningCount = 3;
        EXPECT_EQ(reportDiagnostic(diagnostics, c.code, c.lineNumber, "main.asm", c.lineText),
                  c.result)
            << c.code;
        EXPECT_EQ(out.str(), c.printed) << c.code;
        EXPECT_EQ(diagnostics.warningCount, 3 + c.warningsAdded) << c.code;
    }
}

}  // namespace
}  // namespace vortel
