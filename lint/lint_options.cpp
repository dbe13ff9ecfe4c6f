/*
 * Turns vortel-lint's arguments into LintOptions, or into a reason for refusing them, in a single
 * pass that stops at the first bad argument. The -W choices are only collected during the pass.
 * They are applied after the defaults for the final -r setting, so it does not matter where -r
 * stands.
 */
#include "lint/lint_options.h"

#include <utility>

#include "assembler/run_options.h"

namespace vortel::lint {

using namespace analysis;

namespace {

// Leaves options empty, which is how the caller tells a refusal from a parsed command line.
ParsedCommandLine refuse(std::string problem) {
    ParsedCommandLine parsed;
    parsed.problem = std::move(problem);
    return parsed;
}

}  // namespace

ParsedCommandLine parseLintCommandLine(const std::vector<std::string>& arguments) {
    LintOptions options;
    // -WNAME and -Wno-NAME in the order given: the last one for a check wins.
    std::vector<std::pair<Check, bool>> chosen;
    std::optional<std::string> source;
    for (const std::string& argument : arguments) {
        // Help wins over everything after it, but an argument refused earlier returns first.
        if (argument == "--help" || argument == "-?") {
            ParsedCommandLine parsed;
            parsed.help = true;
            return parsed;
        }
        if (argument == "-r" || argument == "-R") {
            options.romImage = true;
        } else if (argument.rfind("-W", 0) == 0) {
            // "-Wno-foo" yields the name after five characters and "-Wfoo" after two; both forms
            // pass the "-W" prefix test above.
            const bool on = argument.rfind("-Wno-", 0) != 0;
            const std::string name = argument.substr(on ? 2 : 5);
            const auto check = findCheck(name);
            if (!check) return refuse("unknown check '" + name + "'");
            chosen.emplace_back(*check, on);
        } else if (!argument.empty() && argument[0] == '-') {
            return refuse("unknown option '" + argument + "'");
        } else if (source) {
            return refuse("more than one source file ('" + *source + "', '" + argument + "')");
        } else {
            source = argument;
        }
    }
    if (!source) return refuse("no source file given");
    options.sourceName = applyDefaultExtension(*source);
    options.checks = defaultChecks(options.romImage);
    // Applied in order over the defaults, so "-Wx -Wno-x" leaves x off.
    for (const auto& [check, on] : chosen) options.checks.enabled[check] = on;
    ParsedCommandLine parsed;
    parsed.options = options;
    return parsed;
}

}  // namespace vortel::lint
