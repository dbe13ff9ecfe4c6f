/*
 * Runs whole assembly passes over the preprocessed stream until every symbol and the program
 * counter are known, a diagnostic halts assembly, or a pass fails to meet fewer unknown references
 * than the one before. runPassLoop resets the per-pass state and opens the output again for each
 * pass, then calls runPass, which reads the stream line by line. runPass sends "#" marker lines to
 * handleMarker and all other lines to assembleLine. assembleLine gives a line's label the current
 * program counter and hands its statement to the encoder, or to StatementReuse when a reuse budget
 * is set.
 */
#include "assembler/pass_loop.h"

#include "encoder/line_encoder.h"
#include "platform/program_directory.h"
#include "platform/text_file.h"
#include "rom/rom_image.h"
#include "symbols/stream_markers.h"

namespace vortel {

namespace {

// A pass reads 254 characters at most; a line that fills them is too long.
constexpr std::size_t PASS_LINE_LIMIT = 254;

// Only the outcome and exit status are set; size, line total and reuse count keep their defaults.
PassLoopResult failure(int exitStatus) {
    PassLoopResult result;
    result.outcome = PassLoopOutcome::Failed;
    result.exitStatus = exitStatus;
    return result;
}

// createEmpty runs first so that openExisting finds the file; if either step fails, the caller
// reports an output file error.
bool openPassOutput(const std::string& outputName, OutputFile& output) {
    return OutputFile::createEmpty(outputName) && output.openExisting(outputName);
}

DiagnosticCode handleMarker(AssemblyState& state, std::string_view line, LineCounter& counter,
                            std::string& fileName, std::size_t& fileCursor,
                            std::uint32_t& totalLines) {
    // A marker that is not a final-stream marker is rejected as an illegal directive. A total
    // marker sets the pass's line total, and a file marker moves the incbin search directory.
    // Every accepted marker then updates the line counter and file name, and the new line number
    // is copied into the state.
    const MarkerKind marker = classifyMarker(line);
    if (!isFinalStreamMarker(marker)) return DIAG_ILLEGAL_DIRECTIVE;
    if (marker == MarkerKind::Total) totalLines = markerNumber(line);
    if (marker == MarkerKind::File) followFileMarker(state, markerText(line), fileCursor);
    applyMarker(marker, line, counter, fileName);
    state.lineNumber = counter.lineNumber;
    return DIAG_OK;
}

}  // namespace

void followFileMarker(AssemblyState& state, std::string_view name, std::size_t& fileCursor) {
    const std::string* path = state.openedFiles.follow(name, fileCursor);
    state.fileDirectory = path != nullptr ? directoryOf(*path) : std::string();
}

DiagnosticCode assembleLine(AssemblyState& state, std::string_view line, OutputFile& output,
                            std::uint32_t& pc, StatementReuse* reuse, std::uint32_t lineIndex,
                            StatementObserver* observer) {
    // The PC symbol is refreshed before anything on the line is read, so an expression naming it
    // sees this line's address and whether that address is known yet.
    SymbolRecord& pcSymbol = state.symbols[PC_SYMBOL_INDEX];
    pcSymbol.value = pc;
    pcSymbol.known = state.pcKnown;

    std::size_t position = 0;
    // A label is recognized only when a symbol character stands in the first column. The first
    // loop skips the label and the second skips what separates it from the statement: for "loop
    // addi t0,t0,1" position ends on the 'a' of addi, and for "  nop" no label is seen and
    // position ends on 'n'.
    const bool hasLabel = isSymbolChar(charAt(line, 0));
    while (hasLabel && isSymbolChar(charAt(line, position))) ++position;
    while (position < line.size() && !isSymbolChar(line[position])) ++position;
    const bool hasStatement = isSymbolChar(charAt(line, position));
    if (!hasLabel && !hasStatement) return DIAG_OK;

    if (hasLabel) {
        // A line that only a macro expansion can start with ';' has no record.
        if (auto index = state.symbols.findSymbol(line, 0)) {
            // The label takes the program counter as a plain value and is marked exported; when
            // the lookup finds no record, the label is left alone.
            SymbolRecord& label = state.symbols[*index];
            label.value = pc;
            label.kind = SYMBOL_VALUE;
            label.known = state.pcKnown;
            label.exported = true;
        }
    }
    if (!hasStatement) return DIAG_OK;
    // Reuse takes precedence over the observer, so a statement is observed only when no reuse
    // object is passed.
    if (reuse != nullptr) return reuse->encode(state, lineIndex, pc, line, position, output);
    if (observer == nullptr) return encodeLine(state, pc, line, position, output);
    EncodedWord encoded;
    return encodeLine(state, pc, line, position, output, encoded, observer);
}

bool runPass(AssemblyState& state, const std::string& streamName, OutputFile& output,
             std::uint32_t& totalLines, std::uint32_t& pc, bool& halted,
             StatementReuse* reuse) {
    LineCounter counter;
    state.lineNumber = 0;
    std::string fileName = streamName;
    std::size_t fileCursor = 0;
    state.fileDirectory.clear();

    TextReader stream;
    if (!stream.open(streamName)) {
        state.console() << "Error opening input file " << streamName << ".\n";
        return false;
    }
    std::string scratch;
    if (reuse != nullptr) reuse->startPass();
    // The loop stops right after the line whose diagnostic halted assembly. lineIndex counts every
    // physical line, markers and blank lines included, so it names the same line in every pass,
    // which the reuse entries rely on.
    for (std::uint32_t lineIndex = 0; !stream.atEnd() && !halted; ++lineIndex) {
        counter.beforeLine();
        state.lineNumber = counter.lineNumber;
        const std::string_view line = stream.readLineView(scratch, PASS_LINE_LIMIT);

        DiagnosticCode code = DIAG_OK;
        bool withText = true;
        if (line.size() == PASS_LINE_LIMIT) {
            code = DIAG_LINE_TOO_LONG;
            withText = false;
        } else if (charAt(line, 0) == '#') {
            code = handleMarker(state, line, counter, fileName, fileCursor, totalLines);
        } else {
            code = assembleLine(state, line, output, pc, reuse, lineIndex);
        }
        // Code 0 is silent; most lines end with it.
        if (code == DIAG_OK) continue;
        std::optional<std::string_view> text;
        if (withText) text = line;
        // Only a diagnostic that reportDiagnostic classes as an error halts assembly; runPass
        // still returns true, so the caller learns of the halt only through halted.
        if (reportDiagnostic(state.diagnostics, code, counter.lineNumber, fileName, text) ==
            DIAGNOSTIC_ERROR) {
            state.console() << "Fatal error, assembly must halt.\n";
            halted = true;
        }
    }
    return true;
}

PassLoopResult runPassLoop(const RunOptions& options, AssemblyState& state,
                           const std::string& streamName, std::size_t reuseBudget) {
    const std::string& outputName = *options.outputName;
    // One reuse object lives across all passes, so words recorded in the first pass are checked in
    // later ones; with a zero budget it is created but never passed.
    StatementReuse reuse(reuseBudget);
    PassLoopResult result;
    std::uint32_t passNumber = 1;
    std::uint32_t previousCount = 0;
    for (;;) {
        OutputFile output;
        if (!openPassOutput(outputName, output)) {
            state.console() << "Error opening output file.\n";
            return failure(1);
        }
        if (options.romImage) {
            std::string headerPath;
            if (!copyBootHeader(state.programDirectory, output, state.console(), &headerPath))
                return failure(1);
            state.dependencies.add(headerPath);
        }

        state.console() << "Pass " << passNumber << " . . .\n";
        std::uint32_t pc = 0;
        state.allKnown = true;
        state.pcKnown = true;
        state.instructionSet = InstructionSet::Cpu;
        previousCount = state.uncertaintyCount;
        state.uncertaintyCount = 0;
        result.totalLines = 1;
        bool halted = false;

        if (!runPass(state, streamName, output, result.totalLines, pc, halted,
                     reuseBudget > 0 ? &reuse : nullptr))
            return failure(1);
        result.reusedStatements = reuse.reuseCount();
        // After the first pass, previousCount becomes one more than that pass's count, so the
        // convergence check cannot fail there. If pass 1 meets 5 unknown references, 5 >= 6 is
        // false; a second pass that meets 5 again gives 5 >= 5 and ends the run with status 2.
        if (passNumber == 1) previousCount = state.uncertaintyCount + 1;
        ++passNumber;

        if (isIrresolvable(state.uncertaintyCount, previousCount)) {
            state.console() << "Error: Irresolvable uncertainty.\nFatal error, assembly must halt.\n";
            output.close();
            return failure(2);
        }
        result.size = static_cast<std::uint32_t>(output.position());
        const bool resolved = state.allKnown && state.pcKnown;
        // The size is read before this step; finishRomImage runs only on a pass that resolved
        // everything without halting, and its result replaces the size.
        if (options.romImage && !halted && resolved) {
            auto extended = finishRomImage(output, outputName, result.size, state.console());
            if (!extended) return failure(1);
            result.size = *extended;
        }
        if (!output.close()) {
            state.console() << "Error writing output file.\n";
            return failure(1);
        }
        // The halt test comes after the output is closed, so a halted run keeps what it wrote. A
        // pass that neither halts nor resolves starts the loop again.
        if (halted) {
            result.outcome = PassLoopOutcome::Halted;
            return result;
        }
        if (resolved) {
            result.outcome = PassLoopOutcome::Completed;
            return result;
        }
    }
}

}  // namespace vortel
