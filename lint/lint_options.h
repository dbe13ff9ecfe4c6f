#pragma once
// vortel-lint's command line: the source, -r, -WNAME and -Wno-NAME.

#include <optional>
#include <string>
#include <vector>

#include "analysis/checks.h"

namespace vortel::lint {

using analysis::EnabledChecks;

struct LintOptions {
    std::string sourceName;  // ".asm" added as vortel adds it
    bool romImage = false;
    EnabledChecks checks;
};

struct ParsedCommandLine {
    std::optional<LintOptions> options;
    std::string problem;  // why the command line was refused
    bool help = false;
};

ParsedCommandLine parseLintCommandLine(const std::vector<std::string>& arguments);

inline constexpr const char* LINT_USAGE =
    "usage: vortel-lint <asm file> [-r] [-WNAME | -Wno-NAME]...\n";

}  // namespace vortel::lint
