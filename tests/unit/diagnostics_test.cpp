#include <gtest/gtest.h>

#include <sstream>

#include "symbols/diagnostics.h"

namespace vortel {
namespace {

TEST(Diagnostics, SilentCodesPrintNothing) {
    std::ostringstream out;
    Diagnostics diagnostics{&out};
    EXPECT_EQ(reportDiagnostic(diagnostics, 0, 5, "a.asm", "x"), DIAGNOSTIC_SILENT);
    EXPECT_EQ(reportDiagnostic(diagnostics, 19, 5, "a.asm", "x"), DIAGNOSTIC_SILENT);
    EXPECT_EQ(out.str(), "");
}
}  // namespace
}  // namespace vortel
