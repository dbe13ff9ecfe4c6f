#pragma once
// One run of the linter: the source read exactly as vortel reads it, passes
// that judge every line instead of halting at the first error, the report.

#include <ostream>
#include <string>
#include <vector>

namespace vortel::lint {

enum LintStatus : int {
    LINT_CLEAN = 0,
    LINT_WARNINGS = 1,
    LINT_ERRORS = 2,  // errors in the program, a bad command line, a file it cannot read
};

// `argv` includes the program's name; everything is reported on `err`.
int runLint(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

}  // namespace vortel::lint
