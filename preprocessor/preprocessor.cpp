/*
 * Runs preprocessing in three phases over two work files. Include expansion flattens the source
 * into the first stream, macro collection reads that stream into a table, and sweeps expand the
 * macros from the first stream into the final one until nothing is left to expand. Between sweeps
 * the final stream is renamed over the first, so each sweep reads the one before it. Each step
 * returns 0 or 1, and the first failure ends the run.
 */
#include "preprocessor/preprocessor.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <utility>

#include "preprocessor/include_expansion.h"
#include "preprocessor/macro_collection.h"
#include "preprocessor/macro_expansion.h"

namespace vortel {

namespace {

// Figures include expansion hands on. The definition count sizes the macro table and lets
// collection be skipped when it is zero. The stream size scales the sweep output limit.
struct IncludeCounts {
    std::uint32_t definitionCount = 0;
    std::uint64_t streamBytes = 0;
};

int expandIncludes(const std::string& sourceName, AssemblyState& state, const StreamFiles& files,
                   IncludeCounts& counts) {
    std::ostream& out = state.console();
    TextWriter output;
    if (!output.createWorkFile(files.first)) {
        out << "\nError opening output file " << files.first << "\n";
        return 1;
    }
    IncludeRun run{state, output, 0, 0};
    // Starts the run with no opened files left over from an earlier run on the same state.
    state.openedFiles.clear();
    run.streamFile = fileIdentity(files.first);
    if (includeFile(sourceName, std::string(), false, 1, run) != 0) return 1;
    // Ends the stream with a "#t" line holding the run's line total.
    output.writeLine("#t " + std::to_string(run.lineTotal));
    if (!output.close()) {
        out << "\nError writing output file " << files.first << "\n";
        return 1;
    }
    counts.definitionCount = run.definitionCount;
    // This file_size overload does not throw. An unreadable size counts as 0, which leaves the
    // sweeps only the fixed output allowance.
    std::error_code error;
    const auto size = std::filesystem::file_size(files.first, error);
    counts.streamBytes = error ? 0 : size;
    return 0;
}

int collectFromStream(MacroTable& table, AssemblyState& state, const StreamFiles& files,
                      std::uint32_t definitionCount, MacroObserver* observer) {
    TextReader input;
    if (!input.open(files.first)) {
        state.console() << "\nError opening input file " << files.first << ".\n";
        return 1;
    }
    // Include expansion saw every line the collection would look at.
    if (definitionCount == 0) return 0;
    return collectMacros(table, input, state.diagnostics, observer) != 0 ? 1 : 0;
}

// One sweep from the first stream into the final one.
int runSweep(const MacroTable& table, AssemblyState& state, const StreamFiles& files,
             bool first, std::uint64_t outputLimit, SweepResult& result,
             MacroObserver* observer, SweepStretches stretches) {
    std::ostream& out = state.console();
    TextReader input;
    TextWriter writer;
    // Both files are opened before either is checked; when both fail, only the input error is
    // printed.
    const bool inputOpen = input.open(files.first);
    const bool outputOpen = writer.createWorkFile(files.final);
    if (!inputOpen) {
        out << "\nError opening input file " << files.first << "\n";
        return 1;
    }
    if (!outputOpen) {
        out << "\nError opening output file " << files.final << "\n";
        return 1;
    }
    SweepOutput output(writer, outputLimit);
    if (expandMacros(table, result, input, output, first, state.diagnostics, observer,
                     stretches) != 0)
        return 1;
    if (!writer.close()) {
        out << "\nError writing output file " << files.final << "\n";
        return 1;
    }
    return 0;
}

int runSweeps(const MacroTable& table, AssemblyState& state, const StreamFiles& files,
              const SweepLimits& limits, std::uint64_t includeBytes, MacroObserver* observer) {
    std::ostream& out = state.console();
    // With the default limits, a 1,000,000-byte stream allows 67,108,864 + 16 × 1,000,000 =
    // 83,108,864 bytes per sweep.
    const std::uint64_t outputLimit = limits.outputAllowance + limits.outputGrowth * includeBytes;
    // What one sweep copied unchanged, the next copies as blocks.
    StretchList previous(limits.stretchBudget);
    // The lists trade places after each sweep: this sweep reads `previous`, filled by the sweep
    // before, and fills the cleared `next`.
    StretchList next(limits.stretchBudget);
    for (std::uint32_t sweep = 1;; ++sweep) {
        out << " .";
        SweepResult result;
        next.clear();
        // Without macros a later sweep only drops "#m" lines; not worth noting
        // the stretches it could copy.
        const SweepStretches stretches{sweep == 1 ? nullptr : &previous,
                                       table.size() == 0 ? nullptr : &next};
        if (observer != nullptr) observer->onSweep(sweep);
        if (runSweep(table, state, files, sweep == 1, outputLimit, result, observer, stretches) != 0)
            return 1;
        std::swap(previous, next);
        // The first sweep copies "#m", which no reader of the final stream
        // accepts; one more sweep drops it.
        const bool again = result.expansions > 0 || (sweep == 1 && result.copiedMacrosMarker);
        if (!again) {
            out << "\n";
            return 0;
        }
        // With the default of 100, a hundredth sweep that still expanded something reports an
        // endless macro instead of sweeping again.
        if (sweep >= limits.maxSweeps) {
            reportDiagnostic(state.diagnostics, DIAG_ENDLESS_MACRO, 0, {}, std::nullopt);
            return 1;
        }
        // The old first stream is removed first because std::rename may fail where its target
        // exists; the rename reports any problem.
        std::remove(files.first.c_str());
        if (std::rename(files.final.c_str(), files.first.c_str()) != 0) {
            out << "\nError renaming " << files.final << " to " << files.first << "\n";
            return 1;
        }
    }
}

int runPreprocessor(const std::string& sourceName, AssemblyState& state, const StreamFiles& files,
                    const SweepLimits& limits, MacroObserver* observer) {
    IncludeCounts counts;
    if (expandIncludes(sourceName, state, files, counts) != 0) return 1;

    MacroTable table;
    table.reserve(counts.definitionCount);
    state.console() << " .";
    if (collectFromStream(table, state, files, counts.definitionCount, observer) != 0) return 1;
    state.console() << " .";
    warnNestedMacroNames(table, state.diagnostics);
    return runSweeps(table, state, files, limits, counts.streamBytes, observer);
}

}  // namespace

int preprocessSource(const std::string& sourceName, AssemblyState& state) {
    return preprocessSource(sourceName, state, StreamFiles{}, SweepLimits{});
}

int preprocessSource(const std::string& sourceName, AssemblyState& state,
                     const StreamFiles& files, const SweepLimits& limits,
                     MacroObserver* observer) {
    // std::bad_alloc from any phase ends the run with 1, like every other failure.
    try {
        return runPreprocessor(sourceName, state, files, limits, observer);
    } catch (const std::bad_alloc&) {
        state.console() << "\nOut of memory.\n";
        return 1;
    }
}

}  // namespace vortel
