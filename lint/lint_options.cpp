#include "lint/lint_options.h"

#include "assembler/run_options.h"

namespace vortel::lint {

std::optional<Check> findCheck(std::string_view name) {
    for (unsigned check = 0; check < CHECK_COUNT; ++check)
        if (CHECK_NAMES[check] == name) return static_cast<Check>(check);
    return std::nullopt;
}

namespace {

ParsedCommandLine refuse(std::string problem) {
    ParsedCommandLine parsed;
    parsed.problem = std::move(problem);
    return parsed;
}

}  // namespace

ParsedCommandLine parseLintCommandLine(const std::vector<std::string>& arguments) {
    LintOptions options;
    options.checks.enabled.fill(true);
    std::vector<Check> disabled;
    std::optional<std::string> source;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-?") {
            ParsedCommandLine parsed;
            parsed.help = true;
            return parsed;
        }
        if (argument == "-r" || argument == "-R") {
            options.romImage = true;
        } else if (argument.rfind("-Wno-", 0) == 0) {
            const auto check = findCheck(std::string_view(argument).substr(5));
            if (!check) return refuse("unknown check '" + argument.substr(5) + "'");
            disabled.push_back(*check);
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
    options.checks.enabled[CHECK_BOOT_LOAD_SIZE] = options.romImage;
    for (Check check : disabled) options.checks.enabled[check] = false;
    ParsedCommandLine parsed;
    parsed.options = options;
    return parsed;
}

}  // namespace vortel::lint
