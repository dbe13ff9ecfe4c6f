/*
 * Drives one whole run: the banner, the command line, then the about screen, the usage screen or
 * an assembly. An assembly first refuses any work or output file that is the source, then takes
 * the work directory lock, preprocesses, and loads symbols from the final stream. Next it runs the
 * passes, then uploads the image and writes the header and dependency files. Each stage can end
 * the run with an ExitStatus value, and only a run with no warnings deletes the two stream files.
 */
#include "assembler/run_sequence.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "symbols/assembly_state.h"
#include "assembler/dependency_file.h"
#include "assembler/label_header.h"
#include "assembler/pass_loop.h"
#include "assembler/run_options.h"
#include "assembler/screens.h"
#include "assembler/statistics.h"
#include "assembler/version.h"
#include "platform/program_directory.h"
#include "preprocessor/preprocessor.h"
#include "rom/rom_image.h"
#include "rom/v64jr_upload.h"
#include "symbols/label_loader.h"

namespace vortel {

namespace {

// Status 2 covers warnings, a failed preprocessing or label load, and the pass loop's irresolvable
// uncertainty; the usage screen also exits with 1.
enum ExitStatus : int {
    EXIT_CLEAN = 0,
    EXIT_FILE_FAILURE = 1,
    EXIT_WARNINGS_OR_PREPROCESSING = 2,
    EXIT_HALTED = 3,
};

void printBanner(std::ostream& out) {
    out << "VORTEL " << VERSION_TEXT << " (" << BUILD_DATE_TEXT << ")\n"
        << "An N64 cross assembler for Linux.\n\n";
}

// Symbol loading; returns an exit status when the run must end.
std::optional<int> loadSymbols(AssemblyState& state) {
    std::ostream& out = state.console();
    out << "Loading symbols . . .\n";
    // The label lines are counted first, so the symbol table is allocated for them plus the
    // built-in symbols before any label is loaded.
    const auto labelLines = countLabelLines(FINAL_STREAM_NAME);
    if (!labelLines) {
        out << "Error opening input file " << FINAL_STREAM_NAME << ".\n";
        return EXIT_FILE_FAILURE;
    }
    state.symbols.allocate(*labelLines + BUILTIN_SYMBOLS);
    state.symbols.addBuiltinSymbols();
    switch (loadLabels(FINAL_STREAM_NAME, state.symbols, state.diagnostics)) {
    case LoadResult::Loaded: return std::nullopt;
    case LoadResult::CannotOpen:
        out << "Error opening input file " << FINAL_STREAM_NAME << ".\n";
        return EXIT_FILE_FAILURE;
    case LoadResult::Failed:
        out << "Fatal error, assembly must halt.\n";
        return EXIT_WARNINGS_OR_PREPROCESSING;
    }
    // Reached only for a value outside the three listed results.
    return std::nullopt;
}

int sendToV64jr(const std::string& outputName, RunEnvironment& environment) {
    HardwarePortIo hardwarePorts;
    ParportPrinterPorts parportTable;
    PortIo& io = environment.portIo != nullptr ? *environment.portIo : hardwarePorts;
    PrinterPortSource& table =
        environment.printerPorts != nullptr ? *environment.printerPorts : parportTable;
    environment.out << "Sending";
    return uploadToV64jr(outputName, io, table, environment.out);
}

// The run creates "temp.tmp" before it reads the source, and later writes
// "temp2.tmp", the output and the label header file, then deletes the first
// two; a source that is one of them would be lost. Returns that file's name.
std::optional<std::string> fileThatWouldReplaceSource(const RunOptions& options,
                                                      const std::string& programDirectory) {
    std::vector<std::string> written{FIRST_STREAM_NAME, FINAL_STREAM_NAME, *options.outputName};
    if (options.makeHeader) written.push_back(*options.headerName);
    if (options.makeDependencies) written.push_back(*options.dependencyName);
    // The source is compared both under its given name and under the program directory. equivalent
    // with an error code yields false when a file does not exist, so outputs not yet written never
    // match.
    for (const std::string& source : {*options.sourceName, programDirectory + *options.sourceName}) {
        for (const std::string& name : written) {
            std::error_code notThere;
            if (std::filesystem::equivalent(source, name, notThere)) return name;
        }
    }
    return std::nullopt;
}

// Where "temp.tmp" and "temp2.tmp" are written.
constexpr const char* WORK_DIRECTORY = ".";

// Runs in one directory share the work files, so a later one waits its turn. A
// directory without locks does not stop the run.
void takeWorkDirectoryLock(DirectoryLock& lock, std::ostream& out) {
    // Only a busy lock makes the run wait; a lock that is taken, or a directory without locks,
    // lets the run go on at once. The message is flushed so it shows while the run blocks.
    if (lock.tryTake(WORK_DIRECTORY) != DirectoryLock::Attempt::Busy) return;
    out << "Waiting for another vortel run in this directory . . .\n";
    out.flush();
    lock.wait();
}

void printWarningLine(std::ostream& out, std::int32_t warningCount) {
    // Gives "1 warning generated." but "2 warnings generated.".
    out << warningCount << " warning" << (warningCount == 1 ? " " : "s ") << "generated.\n";
}

}  // namespace

namespace {

// Preprocessing and symbol loading; an exit status when the run ends there.
std::optional<int> prepareAssembly(const RunOptions& options, AssemblyState& state,
                                   DirectoryLock& workLock) {
    std::ostream& out = state.console();
    // Runs before the lock and before preprocessing, so a refused run neither waits nor writes
    // anything.
    if (auto name = fileThatWouldReplaceSource(options, state.programDirectory)) {
        out << "Error: " << *name << " would overwrite the source file " << *options.sourceName
            << ".\n";
        return EXIT_FILE_FAILURE;
    }
    takeWorkDirectoryLock(workLock, out);
    out << "Preprocessing .";
    // Any nonzero preprocessing result ends the run with status 2, so symbols are loaded only
    // after preprocessing has succeeded.
    if (preprocessSource(*options.sourceName, state) != 0) return EXIT_WARNINGS_OR_PREPROCESSING;
    return loadSymbols(state);
}

// Upload and label header file after passes that did not halt.
std::optional<int> deliverResults(const RunOptions& options, const AssemblyState& state,
                                  RunEnvironment& environment) {
    std::ostream& out = environment.out;
    // The upload comes first; if it fails, the run ends before the header or dependency file is
    // written.
    if (options.sendImage && sendToV64jr(*options.outputName, environment) != 0)
        return EXIT_FILE_FAILURE;
    if (options.makeHeader) {
        out << "Creating header " << *options.headerName << " . . .\n";
        if (!writeLabelHeader(state, *options.headerName, *options.outputName)) {
            out << "Error writing header file " << *options.headerName << ".\n";
            return EXIT_FILE_FAILURE;
        }
    }
    // The output is complete: make may rely on the rule from here on.
    if (options.makeDependencies &&
        !writeDependencyFile(*options.dependencyName, *options.outputName,
                             state.dependencies.paths())) {
        out << "Error writing dependency file " << *options.dependencyName << ".\n";
        return EXIT_FILE_FAILURE;
    }
    return std::nullopt;
}

int assembleSource(const RunOptions& options, const std::string& programPath,
                   std::uint32_t startTick, RunEnvironment& environment) {
    std::ostream& out = environment.out;
    AssemblyState state;
    state.diagnostics.out = &out;
    // The program directory is found by the boot header name and is used both for ROM images and
    // for the source overwrite check.
    state.programDirectory = findProgramDirectory(programPath, BOOT_HEADER_NAME);
    DirectoryLock ownLock;
    DirectoryLock& workLock =
        environment.workDirectoryLock != nullptr ? *environment.workDirectoryLock : ownLock;
    if (auto status = prepareAssembly(options, state, workLock)) return *status;

    out << "Assembling " << *options.sourceName << " to " << *options.outputName << " . . .\n";
    const PassLoopResult passes = runPassLoop(options, state, FINAL_STREAM_NAME);
    // A failed pass loop passes on its own status, 1 for a file error or 2 for irresolvable
    // uncertainty; a halt on a fatal diagnostic gives 3 before anything is delivered.
    if (passes.outcome == PassLoopOutcome::Failed) return passes.exitStatus;
    if (passes.outcome == PassLoopOutcome::Halted) return EXIT_HALTED;
    if (auto status = deliverResults(options, state, environment)) return *status;
    out.flush();

    // Statistics are printed even when warnings follow, and the elapsed ticks count from before
    // the banner.
    printStatistics(out, environment.clock.ticks() - startTick, passes.totalLines, passes.size);
    if (state.diagnostics.warningCount > 0) {
        printWarningLine(out, state.diagnostics.warningCount);
        return EXIT_WARNINGS_OR_PREPROCESSING;
    }
    // Only a clean run removes the work files; every other ending leaves them for inspection.
    std::remove(FIRST_STREAM_NAME);
    std::remove(FINAL_STREAM_NAME);
    return EXIT_CLEAN;
}

int runCommandLine(const std::vector<std::string>& argv, RunEnvironment& environment) {
    std::ostream& out = environment.out;
    const std::uint32_t startTick = environment.clock.ticks();
    printBanner(out);

    // An empty argv uses "vortel" as the program path and passes no arguments, which leads to the
    // usage screen.
    const std::string programPath = argv.empty() ? std::string("vortel") : argv[0];
    RunOptions options;
    const std::vector<std::string> arguments(argv.empty() ? argv.end() : argv.begin() + 1,
                                             argv.end());
    switch (parseCommandLine(arguments, options)) {
    case CommandLineRequest::ShowAbout:
        printAbout(out);
        return EXIT_CLEAN;
    case CommandLineRequest::ShowUsage:
        printUsage(out, programPath, environment.key, environment.terminalColumns);
        return EXIT_FILE_FAILURE;
    case CommandLineRequest::Assemble: break;
    }
    return assembleSource(options, programPath, startTick, environment);
}

}  // namespace

int runAssembler(const std::vector<std::string>& argv, RunEnvironment& environment) {
    const int status = runCommandLine(argv, environment);
    // The flush here covers every ending, the about and usage screens included, before the status
    // is returned.
    environment.out.flush();
    return status;
}

}  // namespace vortel
