/*
 * Drives one lint run: parse the command line, then print usage, refuse with a message, or lint
 * the source. Before the program is analysed, the source must pass a readability check, so a
 * missing or unreadable file gets its own message rather than an analysis failure. Findings are
 * written to err through printFinding, and the status comes from statusOf over those findings.
 */
#include "lint/lint_run.h"

#include <sstream>

#include "analysis/program_analysis.h"
#include "lint/lint_options.h"
#include "platform/program_directory.h"
#include "rom/rom_image.h"

namespace vortel::lint {

namespace {

int lintSource(const LintOptions& options, const std::string& programPath, std::ostream& err) {
    analysis::AnalysisOptions analysisOptions;
    analysisOptions.sourceName = options.sourceName;
    analysisOptions.romImage = options.romImage;
    analysisOptions.checks = options.checks;
    // The program directory is searched for from the program's own path together with
    // BOOT_HEADER_NAME, and it is also passed to searchPaths for the readability check.
    analysisOptions.programDirectory = findProgramDirectory(programPath, BOOT_HEADER_NAME);
    if (const std::string reason =
            analysis::whyUnreadable(searchPaths(options.sourceName, analysisOptions.programDirectory, ""));
        !reason.empty()) {
        err << "vortel-lint: error: cannot read '" << options.sourceName << "': " << reason
            << '\n';
        return LINT_ERRORS;
    }
    const analysis::Analysis result = analysis::analyzeProgram(analysisOptions);
    if (!result.failure.empty()) {
        err << "vortel-lint: error: " << result.failure << '\n';
        return LINT_ERRORS;
    }
    // Standard error is unbuffered: one write for the whole report, not one per piece.
    std::ostringstream report;
    for (const analysis::Finding& finding : result.findings) printFinding(report, finding);
    err << report.str() << std::flush;
    return analysis::statusOf(result.findings);
}

}  // namespace

int runLint(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    // With an empty argv the name defaults to "vortel-lint" and no arguments remain, so parsing
    // refuses for lack of a source.
    const std::string programPath = argv.empty() ? std::string("vortel-lint") : argv[0];
    const std::vector<std::string> arguments(argv.empty() ? argv.end() : argv.begin() + 1,
                                             argv.end());
    const ParsedCommandLine parsed = parseLintCommandLine(arguments);
    if (parsed.help) {
        out << LINT_USAGE;
        return LINT_CLEAN;
    }
    if (!parsed.options) {
        err << "vortel-lint: error: " << parsed.problem << '\n' << LINT_USAGE;
        return LINT_ERRORS;
    }
    return lintSource(*parsed.options, programPath, err);
}

}  // namespace vortel::lint
