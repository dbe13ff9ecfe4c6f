#pragma once
// One program judged as vortel would assemble it, in a private work folder:
// the preprocessor, passes that go on after errors, the checks, and what the
// passes learned on the way (where each name is defined, the value it
// settled on, the address and bytes of every line, what each macro call
// became). vortel-lint reports the findings; the language server answers
// from the rest.

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/checks.h"
#include "analysis/findings.h"
#include "symbols/assembly_state.h"

namespace vortel::analysis {

struct AnalysisOptions {
    std::string sourceName;  // as vortel opens it
    bool romImage = false;
    EnabledChecks checks;
    std::string programDirectory;  // where vortel looks beside itself, with its '/'
    // Plays vortel's current directory for relative names; empty: the process's own.
    std::string baseDirectory;
    // Text that stands for a file's contents (an editor's unsaved text), by
    // the path the file is opened by.
    const std::map<std::string, std::string>* unsavedFiles = nullptr;
    // Keep what the passes learned, not only the findings.
    bool collectFacts = false;
    // Set from elsewhere to stop the work early; the result then says so.
    const std::atomic<bool>* cancel = nullptr;
};

enum class SymbolOrigin : std::uint8_t { Label, Equ, Equne, Equr };

// A name of the program's own, after the last pass.
struct SymbolFact {
    std::string name;  // folded to lower case, as the symbol table keeps it
    SymbolOrigin origin = SymbolOrigin::Label;
    std::uint32_t file = 0;  // index into ProgramFacts::files
    std::uint32_t line = 0;
    std::uint32_t value = 0;
    std::uint16_t kind = SYMBOL_VALUE;  // SYMBOL_GPR for an equr of a general register...
    bool known = false;
};

struct MacroFact {
    std::string name;
    std::vector<std::string> parameters;
    bool hasParameterList = false;
    std::uint32_t file = 0;
    std::uint32_t line = 0;
    std::string body;  // the definition's text after the name and parameters
};

struct MacroCall {
    std::uint32_t macro = 0;  // index into ProgramFacts::macros
    std::uint32_t file = 0;
    std::uint32_t line = 0;
    std::uint32_t column = 0;  // 0-based, of the name in the line as the sweep saw it
};

// One line of the final stream as the last pass assembled it.
struct LineFact {
    std::uint32_t file = 0;
    std::uint32_t line = 0;
    std::uint32_t address = 0;  // the location counter before the line
    bool addressKnown = true;
    bool inExpansion = false;  // text a macro call put there
    InstructionSet set = InstructionSet::Cpu;
    std::uint32_t firstByte = 0;  // into ProgramFacts::bytes
    std::uint32_t byteCount = 0;  // 0 also when the bytes were too many to keep
    // The stream's text, for lines of an expansion only, in ProgramFacts::texts:
    // a program has as many lines as facts, and most of them need none.
    std::uint32_t textStart = 0;
    std::uint32_t textLength = 0;
};

struct ProgramFacts {
    std::vector<std::string> files;  // as the stream names them; 0 is the source
    std::vector<std::string> filePaths;  // the path each of them was opened by
    std::vector<SymbolFact> symbols;
    std::vector<MacroFact> macros;
    std::vector<MacroCall> macroCalls;
    std::vector<LineFact> lines;
    std::string texts;  // of the lines that hold some
    std::vector<std::uint8_t> bytes;  // what the last pass wrote, up to a bound
    std::vector<std::string> openedFiles;  // every file read, by the path it was opened by
    std::uint64_t size = 0;
    bool complete = false;  // the passes ran to their end

    std::string_view textOf(const LineFact& line) const {
        return std::string_view(texts).substr(line.textStart, line.textLength);
    }
};

struct Analysis {
    std::vector<Finding> findings;  // in report order, allowed ones left out
    ProgramFacts facts;
    bool cancelled = false;
    std::string failure;  // why nothing could be judged (no work folder), else empty
};

// Nothing is printed; all that goes wrong is in the result.
Analysis analyzeProgram(const AnalysisOptions& options);

// Why a file cannot be read from the first of `paths` that opens (the places
// vortel looks, in order); the reason is that of the first place where
// something is there. Empty when it can be read.
std::string whyUnreadable(const std::vector<std::string>& paths);

// 0 without findings, 1 with warnings only, 2 with an error.
int statusOf(const std::vector<Finding>& findings);

}  // namespace vortel::analysis
