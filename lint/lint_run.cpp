#include "lint/lint_run.h"

#include <cstring>
#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>

#include "assembler/pass_loop.h"
#include "lint/allow_comments.h"
#include "lint/lint_options.h"
#include "lint/macro_checks.h"
#include "lint/scratch_directory.h"
#include "lint/statement_checks.h"
#include "lint/vortel_messages.h"
#include "platform/program_directory.h"
#include "platform/text_file.h"
#include "preprocessor/preprocessor.h"
#include "symbols/label_loader.h"
#include "symbols/stream_markers.h"

namespace vortel::lint {

namespace {

// What the boot code of boot/ copies from the cartridge before it starts the program.
constexpr std::uint64_t BOOT_LOAD_BYTES = 0x100000;
// A pass reads 254 characters at most; a line that fills them is too long.
constexpr std::size_t PASS_LINE_LIMIT = 254;
// Symbols named in the message about a program that never resolves.
constexpr std::size_t UNRESOLVED_NAMES_SHOWN = 5;

// vortel's diagnostics, turned into findings of whichever list is current.
class VortelDiagnostics : public DiagnosticObserver {
public:
    VortelDiagnostics(AssemblyState& state, const std::string& sourceName)
        : state_(state), sourceName_(sourceName) {}
    void setTarget(FindingList& findings) { target_ = &findings; }
    // The instruction set the line being assembled was read in: 'rsp' and
    // 'cpu' switch it before their own diagnostics are reported.
    void setLineSet(InstructionSet set) { lineSet_ = set; }
    void onDiagnostic(DiagnosticCode code, DiagnosticClass diagnosticClass,
                      std::uint32_t lineNumber, std::string_view fileName,
                      std::optional<std::string_view> lineText) override {
        Finding finding;
        finding.file = lineNumber != 0 ? std::string(fileName) : sourceName_;
        finding.line = lineNumber;
        finding.severity =
            diagnosticClass == DIAGNOSTIC_ERROR ? Severity::Error : Severity::Warning;
        finding.text = describeDiagnostic(state_, code, lineText, lineSet_);
        target_->add(std::move(finding));
    }

private:
    AssemblyState& state_;
    const std::string& sourceName_;
    FindingList* target_ = nullptr;
    InstructionSet lineSet_ = InstructionSet::Cpu;
};

struct LintRun {
    const LintOptions& options;
    AssemblyState& state;
    std::string finalStream;
    FindingList& preparation;  // preprocessing and symbol loading
    FindingList& pass;         // the last pass
    VortelDiagnostics vortelDiagnostics;
    StatementChecker checker;
};

Finding programFinding(const LintOptions& options, Severity severity, std::string text,
                       std::string check = {}) {
    Finding finding;
    finding.file = options.sourceName;
    finding.severity = severity;
    finding.text = std::move(text);
    finding.check = std::move(check);
    return finding;
}

bool sourceReadable(const std::string& name, const std::string& programDirectory) {
    return isReadableRegularFile(name) || isReadableRegularFile(programDirectory + name);
}

void handleMarker(std::string_view line, LineCounter& counter, std::string& fileName,
                  DiagnosticCode& code) {
    const MarkerKind marker = classifyMarker(line);
    if (!isFinalStreamMarker(marker)) {
        code = DIAG_ILLEGAL_DIRECTIVE;
        return;
    }
    applyMarker(marker, line, counter, fileName);
}

// One pass that goes on after errors; false when the stream cannot be read.
bool runLintPass(LintRun& run, OutputFile& output, std::uint32_t& pc) {
    AssemblyState& state = run.state;
    TextReader stream;
    if (!stream.open(run.finalStream)) return false;
    LineCounter counter;
    SourcePlace place;
    place.file = run.options.sourceName;
    run.checker.setPlace(place);
    std::string scratch;
    while (!stream.atEnd()) {
        counter.beforeLine();
        state.lineNumber = counter.lineNumber;
        const std::string_view line = stream.readLineView(scratch, PASS_LINE_LIMIT);
        DiagnosticCode code = DIAG_OK;
        bool withText = true;
        if (line.size() == PASS_LINE_LIMIT) {
            code = DIAG_LINE_TOO_LONG;
            withText = false;
        } else if (charAt(line, 0) == '#') {
            handleMarker(line, counter, place.file, code);
        } else {
            place.line = counter.lineNumber;
            place.inExpansion = counter.increment == 0;
            run.vortelDiagnostics.setLineSet(state.instructionSet);
            run.checker.checkLine(line, state.instructionSet);
            code = assembleLine(state, line, output, pc, nullptr, 0, &run.checker);
        }
        std::optional<std::string_view> text;
        if (withText) text = line;
        reportDiagnostic(state.diagnostics, code, counter.lineNumber, place.file, text);
    }
    return true;
}

std::string unresolvedNames(const SymbolTable& symbols) {
    std::string names;
    std::size_t shown = 0;
    for (std::uint32_t i = BUILTIN_SYMBOLS; i < symbols.count(); ++i) {
        if (symbols[i].known) continue;
        if (shown == UNRESOLVED_NAMES_SHOWN) return names + ", ...";
        std::string_view name = symbols[i].name;
        if (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        names += (shown++ == 0 ? "'" : ", '") + std::string(name) + "'";
    }
    return names;
}

// The passes, as vortel runs them but without halting; the findings of the
// last one stay. Returns the program's size.
std::uint64_t runPasses(LintRun& run) {
    AssemblyState& state = run.state;
    run.vortelDiagnostics.setTarget(run.pass);
    OutputFile output;
    std::uint32_t passNumber = 1;
    std::uint32_t previousCount = 0;
    for (;;) {
        output.discardWrites();
        run.pass.clear();
        run.checker.startPass();
        std::uint32_t pc = 0;
        state.allKnown = true;
        state.pcKnown = true;
        state.instructionSet = InstructionSet::Cpu;
        previousCount = state.uncertaintyCount;
        state.uncertaintyCount = 0;
        if (!runLintPass(run, output, pc)) {
            run.pass.add(programFinding(run.options, Severity::Error,
                                        "cannot read the preprocessed program back"));
            return 0;
        }
        if (passNumber == 1) previousCount = state.uncertaintyCount + 1;
        ++passNumber;
        if (isIrresolvable(state.uncertaintyCount, previousCount)) {
            run.pass.add(programFinding(
                run.options, Severity::Error,
                "irresolvable uncertainty: " + unresolvedNames(state.symbols) +
                    " never become known; look for symbols defined in terms of each other"));
            return output.position();
        }
        if (state.allKnown && state.pcKnown) return output.position();
    }
}

// The preprocessor's failures that are console text rather than diagnostics:
// an include file that cannot be opened or read, work files that cannot be written.
std::string consoleFailure(const std::string& console) {
    constexpr std::string_view OPEN_FAILURE = "Error opening input file ";
    constexpr std::string_view READ_FAILURE = "Error reading input file ";
    std::size_t start = console.rfind("Error");
    if (start == std::string::npos) return "preprocessing failed";
    std::string text = console.substr(start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
    if (text.rfind(OPEN_FAILURE, 0) == 0)
        return "cannot open the file '" + text.substr(OPEN_FAILURE.size()) +
               "' (looked for in the current directory and beside the program)";
    if (text.rfind(READ_FAILURE, 0) == 0)
        return "cannot read the file '" + text.substr(READ_FAILURE.size()) + "'";
    return "preprocessing failed: " + text;
}

bool prepare(LintRun& run, MacroChecker& macros, const ScratchDirectory& scratch) {
    AssemblyState& state = run.state;
    run.vortelDiagnostics.setTarget(run.preparation);
    const StreamFiles files{scratch.file(SCRATCH_FILES[0]), scratch.file(SCRATCH_FILES[1])};
    run.finalStream = files.final;
    const std::size_t before = run.preparation.all().size();
    // Kept only while preprocessing, for the failures it reports as plain text.
    std::ostringstream console;
    std::ostream* const quiet = state.diagnostics.out;
    state.diagnostics.out = &console;
    const int preprocessed =
        preprocessSource(run.options.sourceName, state, files, SweepLimits{}, &macros);
    state.diagnostics.out = quiet;
    if (preprocessed != 0) {
        if (run.preparation.all().size() == before)
            run.preparation.add(
                programFinding(run.options, Severity::Error, consoleFailure(console.str())));
        return false;
    }
    const auto labelLines = countLabelLines(files.final);
    if (!labelLines) return false;
    state.symbols.allocate(*labelLines + BUILTIN_SYMBOLS);
    state.symbols.addBuiltinSymbols();
    return loadLabels(files.final, state.symbols, state.diagnostics, true) != LoadResult::CannotOpen;
}

int statusOf(const std::vector<Finding>& findings) {
    int status = LINT_CLEAN;
    for (const Finding& finding : findings)
        status = std::max(status, finding.severity == Severity::Error ? int{LINT_ERRORS}
                                                                     : int{LINT_WARNINGS});
    return status;
}

int lintSource(const LintOptions& options, const std::string& programPath, std::ostream& err) {
    AssemblyState state;
    std::ostream discarded(nullptr);  // vortel's progress lines and console text
    state.diagnostics.out = &discarded;
    state.programDirectory = findProgramDirectory(programPath);
    if (!sourceReadable(options.sourceName, state.programDirectory)) {
        err << "vortel-lint: error: cannot read '" << options.sourceName
            << "': " << std::strerror(errno) << '\n';
        return LINT_ERRORS;
    }
    auto scratch = ScratchDirectory::create();
    if (!scratch) {
        err << "vortel-lint: error: cannot create a private work directory: "
            << std::strerror(errno) << '\n';
        return LINT_ERRORS;
    }
    FindingList preparation;
    FindingList pass;
    LintRun run{options,    state, {}, preparation, pass, {state, options.sourceName},
                {options.checks, pass}};
    state.diagnostics.observer = &run.vortelDiagnostics;
    MacroChecker macros(options.checks, run.preparation);

    std::uint64_t size = 0;
    if (prepare(run, macros, *scratch)) size = runPasses(run);
    if (options.checks[CHECK_BOOT_LOAD_SIZE] && size > BOOT_LOAD_BYTES)
        run.pass.add(programFinding(
            options, Severity::Warning,
            "the program is " + std::to_string(size) + " bytes, but the boot code loads only its "
            "first " + std::to_string(BOOT_LOAD_BYTES) + " bytes; load the rest from the "
            "cartridge yourself, or make the program smaller",
            std::string(CHECK_NAMES[CHECK_BOOT_LOAD_SIZE])));

    std::vector<Finding> findings = run.preparation.all();
    findings.insert(findings.end(), run.pass.all().begin(), run.pass.all().end());
    findings = withoutAllowed(std::move(findings), state.programDirectory);
    // Standard error is unbuffered: one write for the whole report, not one per piece.
    std::ostringstream report;
    for (const Finding& finding : findings) printFinding(report, finding);
    err << report.str() << std::flush;
    return statusOf(findings);
}

}  // namespace

int runLint(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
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
