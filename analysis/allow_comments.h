#pragma once
// "; lint: allow NAME" on a line, or on the line before it, silences that
// check there. Comments never reach the preprocessed stream, so the original
// files are read for them.

#include <string>
#include <vector>

#include "analysis/findings.h"
#include "symbols/opened_files.h"

namespace vortel::analysis {

// Whether the comment of `line` allows the check `name`.
bool commentAllows(const std::string& line, const std::string& name);

// Drops the findings of checks that an allow comment silences. Files are
// read where the preprocessor found them: by the path `opened` has for the
// name, else as named, then in the program's directory.
std::vector<Finding> withoutAllowed(std::vector<Finding> findings,
                                    const std::string& programDirectory,
                                    const OpenedFiles* opened = nullptr);

}  // namespace vortel::analysis
