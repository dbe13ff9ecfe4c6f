/*
 * Judges one program as vortel would assemble it, collecting findings and, when asked, the facts
 * the passes learned. analyzeProgram makes a scratch directory and builds an AnalysisRun around
 * one AssemblyState; prepare then preprocesses the source into two scratch streams and loads
 * labels, and runPasses assembles the final stream again and again until every value is known, the
 * uncertainty stops resolving, or a cancel arrives. vortel's diagnostics reach a VortelDiagnostics
 * observer, which files them first in the preparation list and then in the pass list, cleared at
 * the start of each pass. Macro events go to both the macro checks and the fact recorder through
 * MacroFanOut. At the end the two lists are joined and the allowed findings are dropped.
 */
#include "analysis/program_analysis.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "analysis/allow_comments.h"
#include "analysis/fact_recorder.h"
#include "analysis/macro_checks.h"
#include "analysis/scratch_directory.h"
#include "analysis/statement_checks.h"
#include "analysis/vortel_messages.h"
#include "assembler/pass_loop.h"
#include "platform/program_directory.h"
#include "platform/text_file.h"
#include "preprocessor/preprocessor.h"
#include "preprocessor/source_lines.h"
#include "symbols/label_loader.h"
#include "symbols/stream_markers.h"

namespace vortel::analysis {

namespace {

// What the boot code of boot/ copies from the cartridge before it starts the program.
constexpr std::uint64_t BOOT_LOAD_BYTES = 0x100000;
// A pass reads 254 characters at most; a line that fills them is too long.
constexpr std::size_t PASS_LINE_LIMIT = 254;
// Symbols named in the message about a program that never resolves.
constexpr std::size_t UNRESOLVED_NAMES_SHOWN = 5;
// Lines between two looks at the cancel flag.
constexpr std::uint32_t CANCEL_POLL_LINES = 4096;

// vortel's diagnostics, turned into findings of whichever list is current.
class VortelDiagnostics : public DiagnosticObserver {
public:
    // Both references are kept, not copied, so the state and the name must outlive the observer;
    // setTarget must be called before the first diagnostic, since target_ starts null.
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
        // A line number of 0 ties the diagnostic to no line, so it is charged to the source named
        // in the options rather than to the stream's current file.
        finding.file = lineNumber != 0 ? std::string(fileName) : sourceName_;
        finding.line = lineNumber;
        finding.severity =
            diagnosticClass == DIAGNOSTIC_ERROR ? Severity::Error : Severity::Warning;
        finding.text = describeDiagnostic(state_, code, lineText, lineSet_);
        target_->add(std::move(finding));
    }

private:
    AssemblyState& state_;
    // Bound to AnalysisOptions::sourceName in analyzeProgram, so the options must outlive the run.
    const std::string& sourceName_;
    FindingList* target_ = nullptr;
    InstructionSet lineSet_ = InstructionSet::Cpu;
};

// Both see the macros: the checks judge them, the recorder keeps them.
class MacroFanOut : public MacroObserver {
public:
    MacroFanOut(MacroObserver& first, MacroObserver* second) : first_(first), second_(second) {}
    void onDefinition(const DefinitionHeader& header, const MacroDefinition& macro,
                      std::string_view line, std::uint32_t lineNumber,
                      std::string_view fileName) override {
        first_.onDefinition(header, macro, line, lineNumber, fileName);
        // The second observer is the fact recorder and is null when no facts are wanted; the
        // checks always hear each event first.
        if (second_ != nullptr) second_->onDefinition(header, macro, line, lineNumber, fileName);
    }
    void onInvocation(const MacroDefinition& macro, std::string_view line, std::size_t start,
                      std::size_t end, std::uint32_t lineNumber,
                      std::string_view fileName) override {
        first_.onInvocation(macro, line, start, end, lineNumber, fileName);
        if (second_ != nullptr)
            second_->onInvocation(macro, line, start, end, lineNumber, fileName);
    }
    void onLineRewrite(std::string_view line) override {
        first_.onLineRewrite(line);
        if (second_ != nullptr) second_->onLineRewrite(line);
    }
    void onSweep(std::uint32_t sweep) override {
        first_.onSweep(sweep);
        if (second_ != nullptr) second_->onSweep(sweep);
    }

private:
    MacroObserver& first_;
    MacroObserver* second_;
};

// Aggregate-initialised in analyzeProgram, so the member order here is the order of the
// initialisers there.
struct AnalysisRun {
    const AnalysisOptions& options;
    AssemblyState& state;
    std::string finalStream;
    FindingList& preparation;  // preprocessing and symbol loading
    FindingList& pass;         // the last pass
    VortelDiagnostics vortelDiagnostics;
    StatementChecker checker;
    FactRecorder* recorder;  // null when no facts are wanted
    ProgramFacts& facts;

    bool cancelled() const {
        // Relaxed, because the flag only asks for an early stop and orders no other data.
        return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
    }
};

Finding programFinding(const AnalysisOptions& options, Severity severity, std::string text,
                       std::string check = {}) {
    Finding finding;
    finding.file = options.sourceName;
    finding.severity = severity;
    finding.text = std::move(text);
    finding.check = std::move(check);
    return finding;
}

// Why `path` cannot be read as a source: an errno value, -1 for something
// other than a file or a directory, 0 when it can be read.
int unreadableError(const std::string& path) {
    struct stat info {};
    // An empty path reports ENOENT without asking stat.
    if (path.empty()) return ENOENT;
    if (::stat(path.c_str(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return -1;
    // Only opening tells the truth about permission: access() asks about the real user.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

void handleMarker(AssemblyState& state, std::string_view line, LineCounter& counter,
                  std::string& fileName, std::size_t& fileCursor, DiagnosticCode& code) {
    const MarkerKind marker = classifyMarker(line);
    // Only markers the final stream may hold are followed; any other line starting with '#' is
    // reported as an illegal directive.
    if (!isFinalStreamMarker(marker)) {
        code = DIAG_ILLEGAL_DIRECTIVE;
        return;
    }
    // A file marker also moves fileCursor through the state's files before applyMarker updates the
    // counter and the current file name.
    if (marker == MarkerKind::File) followFileMarker(state, markerText(line), fileCursor);
    applyMarker(marker, line, counter, fileName);
}

enum class PassEnd { Done, Unreadable, Cancelled };

// One pass that goes on after errors.
PassEnd runAnalysisPass(AnalysisRun& run, OutputFile& output, std::uint32_t& pc) {
    AssemblyState& state = run.state;
    TextReader stream;
    if (!stream.open(run.finalStream)) return PassEnd::Unreadable;
    LineCounter counter;
    std::size_t fileCursor = 0;
    // Rebuilt by the file markers during each pass.
    state.fileDirectory.clear();
    SourcePlace place;
    place.file = run.options.sourceName;
    run.checker.setPlace(place);
    std::string scratch;
    for (std::uint32_t lineIndex = 1; !stream.atEnd(); ++lineIndex) {
        // lineIndex counts lines read, from 1, so the flag is looked at every 4096 lines and a
        // cancel is seen at most that many lines late.
        if (lineIndex % CANCEL_POLL_LINES == 0 && run.cancelled()) return PassEnd::Cancelled;
        counter.beforeLine();
        state.lineNumber = counter.lineNumber;
        const std::string_view line = stream.readLineView(scratch, PASS_LINE_LIMIT);
        DiagnosticCode code = DIAG_OK;
        bool withText = true;
        // A line that fills the read limit was cut, so it is reported as too long and its text is
        // not passed on.
        if (line.size() == PASS_LINE_LIMIT) {
            code = DIAG_LINE_TOO_LONG;
            withText = false;
        } else if (charAt(line, 0) == '#') {
            handleMarker(state, line, counter, place.file, fileCursor, code);
        } else {
            place.line = counter.lineNumber;
            // A counter increment of 0 marks lines a macro call put in, which do not advance the
            // source line.
            place.inExpansion = counter.increment == 0;
            // Set before assembly, because 'rsp' and 'cpu' change state.instructionSet while the
            // line is assembled.
            run.vortelDiagnostics.setLineSet(state.instructionSet);
            if (run.recorder != nullptr)
                run.recorder->beforeLine(line, place.file, place.line, place.inExpansion, state,
                                         pc);
            run.checker.checkLine(line, state.instructionSet);
            code = assembleLine(state, line, output, pc, nullptr, 0, &run.checker);
            // Given the count of bytes kept after the line, so that the recorder can tell which
            // bytes this line wrote.
            if (run.recorder != nullptr) run.recorder->afterLine(run.facts.bytes.size());
        }
        std::optional<std::string_view> text;
        if (withText) text = line;
        reportDiagnostic(state.diagnostics, code, counter.lineNumber, place.file, text);
    }
    return PassEnd::Done;
}

std::string unresolvedNames(const SymbolTable& symbols) {
    std::string names;
    std::size_t shown = 0;
    // Only symbols after the built-in ones are program names.
    for (std::uint32_t i = BUILTIN_SYMBOLS; i < symbols.count(); ++i) {
        if (symbols[i].known) continue;
        // At most five names are listed; a sixth unknown symbol ends the list with ", ...". Two
        // unknowns a and b give "'a', 'b'".
        if (shown == UNRESOLVED_NAMES_SHOWN) return names + ", ...";
        std::string_view name = symbols[i].name;
        // One trailing space of a stored name is dropped before quoting.
        if (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        names += (shown++ == 0 ? "'" : ", '") + std::string(name) + "'";
    }
    return names;
}

// The passes, as vortel runs them but without halting; the findings of the
// last one stay. Returns the program's size.
std::uint64_t runPasses(AnalysisRun& run, bool& cancelled) {
    AssemblyState& state = run.state;
    run.vortelDiagnostics.setTarget(run.pass);
    OutputFile output;
    std::uint32_t passNumber = 1;
    std::uint32_t previousCount = 0;
    for (;;) {
        if (run.recorder != nullptr) {
            // With a recorder, the bytes written are kept in the facts up to KEPT_BYTES_LIMIT;
            // without one they are thrown away.
            output.keepWrites(run.facts.bytes, KEPT_BYTES_LIMIT);
            run.recorder->startPass();
        } else {
            output.discardWrites();
        }
        run.pass.clear();
        run.checker.startPass();
        // Each pass starts from address 0 in the CPU set with every value assumed known until a
        // line proves otherwise.
        std::uint32_t pc = 0;
        state.allKnown = true;
        state.pcKnown = true;
        state.instructionSet = InstructionSet::Cpu;
        // The previous pass's count is kept before it is reset, for the irresolvability test
        // below.
        previousCount = state.uncertaintyCount;
        state.uncertaintyCount = 0;
        const PassEnd end = runAnalysisPass(run, output, pc);
        if (end == PassEnd::Cancelled) {
            cancelled = true;
            return 0;
        }
        if (end == PassEnd::Unreadable) {
            run.pass.add(programFinding(run.options, Severity::Error,
                                        "cannot read the preprocessed program back"));
            return 0;
        }
        // Pass one has no predecessor, so it is compared with a count one higher than its own.
        if (passNumber == 1) previousCount = state.uncertaintyCount + 1;
        ++passNumber;
        if (isIrresolvable(state.uncertaintyCount, previousCount)) {
            run.pass.add(programFinding(
                run.options, Severity::Error,
                "irresolvable uncertainty: " + unresolvedNames(state.symbols) +
                    " never become known; look for symbols defined in terms of each other"));
            // The program's size is still returned, and the last pass's findings stay with the
            // irresolvable error.
            return output.position();
        }
        // Facts count as complete only when every symbol and the location counter became known.
        if (state.allKnown && state.pcKnown) {
            run.facts.complete = true;
            return output.position();
        }
        // Otherwise another pass runs; the cancel flag is also looked at between passes.
        if (run.cancelled()) {
            cancelled = true;
            return 0;
        }
    }
}

// Where the include directive that failed stands: the preprocessor stops
// there, and what it wrote of the first stream numbers the lines before it.
std::optional<SourcePlace> includePlace(const std::string& firstStream) {
    TextReader stream;
    if (!stream.open(firstStream)) return std::nullopt;
    LineCounter counter;
    SourcePlace place;
    std::string line;
    while (!stream.atEnd()) {
        stream.readLine(line, LINE_READ_LIMIT);
        // A last read at the end that returns nothing is not counted as a line.
        if (stream.atEnd() && line.empty()) break;
        const MarkerKind marker = classifyMarker(line);
        if (charAt(line, 0) == '#' && marker != MarkerKind::Unknown)
            applyMarker(marker, line, counter, place.file);
        else
            counter.beforeLine();
    }
    // Without any file marker, the place cannot be named.
    if (place.file.empty()) return std::nullopt;
    // The failed include stands on the line after the last one the first stream numbered.
    place.line = counter.lineNumber + 1;
    return place;
}

// The preprocessor's failures that are console text rather than diagnostics:
// an include file that cannot be opened or read, work files that cannot be written.
Finding consoleFailure(const AnalysisRun& run, const std::string& console,
                       const StreamFiles& files) {
    constexpr std::string_view OPEN_FAILURE = "Error opening input file ";
    constexpr std::string_view READ_FAILURE = "Error reading input file ";
    Finding finding = programFinding(run.options, Severity::Error, "preprocessing failed");
    // Only the last error in the console text is used.
    std::size_t start = console.rfind("Error");
    if (start == std::string::npos) return finding;
    std::string text = console.substr(start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
    if (text.rfind(OPEN_FAILURE, 0) == 0) {
        const std::string name = text.substr(OPEN_FAILURE.size());
        // The file that names it is the last one expansion marked.
        const std::string* naming = run.state.openedFiles.last();
        const std::vector<std::string> paths = searchPaths(
            name, run.state.programDirectory, naming != nullptr ? directoryOf(*naming) : "");
        std::string reason = whyUnreadable(paths);
        if (reason.empty()) reason = "it cannot be opened";
        finding.text = "cannot open the file '";
        finding.text += name;
        finding.text += "': ";
        finding.text += reason;
        finding.text += paths.size() > 2 ? " (looked for in the current directory, beside the "
                                           "program and beside the file that names it)"
                                         : " (looked for in the current directory and beside "
                                           "the program)";
        // A failure on one of the scratch streams themselves is left without a source place.
        if (name != files.first && name != files.final) {
            if (auto place = includePlace(files.first)) {
                finding.file = std::move(place->file);
                finding.line = place->line;
            }
        }
        return finding;
    }
    if (text.rfind(READ_FAILURE, 0) == 0) {
        finding.text = "cannot read the file '";
        finding.text += text.substr(READ_FAILURE.size());
        finding.text += "'";
        return finding;
    }
    // Any other console error is appended after "preprocessing failed".
    finding.text += ": ";
    finding.text += text;
    return finding;
}

bool prepare(AnalysisRun& run, MacroObserver& macros, const ScratchDirectory& scratch) {
    AssemblyState& state = run.state;
    // Diagnostics from here on go to the preparation list until runPasses switches it.
    run.vortelDiagnostics.setTarget(run.preparation);
    const StreamFiles files{scratch.file(SCRATCH_FILES[0]), scratch.file(SCRATCH_FILES[1])};
    run.finalStream = files.final;
    // The size before preprocessing shows whether the preprocessor reported anything itself; only
    // when it did not is the console text turned into a finding.
    const std::size_t before = run.preparation.all().size();
    // Kept only while preprocessing, for the failures it reports as plain text.
    std::ostringstream console;
    // Console output is caught only during preprocessing, and the previous stream is put back
    // right after.
    std::ostream* const quiet = state.diagnostics.out;
    state.diagnostics.out = &console;
    const int preprocessed =
        preprocessSource(run.options.sourceName, state, files, SweepLimits{}, &macros);
    state.diagnostics.out = quiet;
    if (preprocessed != 0) {
        if (run.preparation.all().size() == before)
            run.preparation.add(consoleFailure(run, console.str(), files));
        return false;
    }
    const auto labelLines = countLabelLines(files.final);
    // When the final stream's label lines cannot be counted, preparation fails without adding a
    // finding here.
    if (!labelLines) return false;
    // The table is sized for every label line plus the built-in symbols, which are added before
    // the labels are loaded.
    state.symbols.allocate(*labelLines + BUILTIN_SYMBOLS);
    state.symbols.addBuiltinSymbols();
    // Only an unopenable stream stops the analysis; any other load result lets the passes run.
    return loadLabels(files.final, state.symbols, state.diagnostics, true) != LoadResult::CannotOpen;
}

}  // namespace

std::string whyUnreadable(const std::vector<std::string>& paths) {
    // ENOENT is kept until some path shows a different error, so the first place where something
    // exists gives the reason. Paths [missing, directory] give EISDIR's text; an empty list gives
    // ENOENT's.
    int error = ENOENT;
    for (const std::string& path : paths) {
        const int found = unreadableError(path);
        if (found == 0) return {};
        if (error == ENOENT) error = found;
    }
    // -1 from unreadableError means something other than a file or directory.
    if (error < 0) return "not a regular file";
    return std::strerror(error);
}

int statusOf(const std::vector<Finding>& findings) {
    int status = 0;
    // One error among warnings makes 2; warnings alone make 1.
    for (const Finding& finding : findings)
        status = std::max(status, finding.severity == Severity::Error ? 2 : 1);
    return status;
}

Analysis analyzeProgram(const AnalysisOptions& options) {
    Analysis analysis;
    AssemblyState state;
    // A stream with a null buffer writes nothing, so vortel's console text is discarded.
    std::ostream discarded(nullptr);  // vortel's progress lines and console text
    state.diagnostics.out = &discarded;
    state.programDirectory = options.programDirectory;
    state.files.baseDirectory = options.baseDirectory;
    state.files.unsavedTexts = options.unsavedFiles;
    auto scratch = ScratchDirectory::create();
    if (!scratch) {
        analysis.failure = "cannot create a private work directory: ";
        // errno is read right after the scratch directory failed to be made.
        analysis.failure += std::strerror(errno);
        return analysis;
    }
    FindingList preparation;
    FindingList pass;
    std::optional<FactRecorder> recorder;
    if (options.collectFacts) recorder.emplace(analysis.facts);
    AnalysisRun run{options,
                    state,
                    {},
                    preparation,
                    pass,
                    {state, options.sourceName},
                    {options.checks, pass},
                    recorder ? &*recorder : nullptr,
                    analysis.facts};
    // Set before prepare, so that preprocessing diagnostics are caught as well.
    state.diagnostics.observer = &run.vortelDiagnostics;
    MacroChecker macroChecks(options.checks, run.preparation);
    MacroFanOut macros(macroChecks, run.recorder);
    // Registered first, so that the source gets file index 0.
    if (recorder) recorder->fileIndex(options.sourceName);

    std::uint64_t size = 0;
    // When preparation fails, no pass runs and the size stays 0.
    if (prepare(run, macros, *scratch)) size = runPasses(run, analysis.cancelled);
    // A cancelled analysis returns with neither findings nor finished facts.
    if (analysis.cancelled) return analysis;
    if (recorder) recorder->finish(state);
    analysis.facts.size = size;
    analysis.facts.openedFiles = state.dependencies.paths();
    // The boot size warning joins the pass list, after the last pass's findings.
    if (options.checks[CHECK_BOOT_LOAD_SIZE] && size > BOOT_LOAD_BYTES)
        run.pass.add(programFinding(
            options, Severity::Warning,
            "the program is " + std::to_string(size) + " bytes, but the boot code loads only its "
            "first " + std::to_string(BOOT_LOAD_BYTES) + " bytes; load the rest from the "
            "cartridge yourself, or make the program smaller",
            std::string(CHECK_NAMES[CHECK_BOOT_LOAD_SIZE])));

    // Preparation findings come first and the last pass's after them, which is the report order.
    std::vector<Finding> findings = run.preparation.all();
    findings.insert(findings.end(), run.pass.all().begin(), run.pass.all().end());
    analysis.findings =
        withoutAllowed(std::move(findings), state.programDirectory, &state.openedFiles);
    return analysis;
}

}  // namespace vortel::analysis
