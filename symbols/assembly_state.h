#pragma once
// The one record that the passes share with the encoder, the directives, the
// expression evaluator and the diagnostics printer. It is passed by reference,
// never held globally, so tests can make fresh ones.

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "platform/file_view.h"
#include "symbols/dependency_list.h"
#include "symbols/diagnostics.h"
#include "symbols/opened_files.h"
#include "symbols/symbol_table.h"

namespace vortel {

// Inputs of the expressions of one statement besides its text.
struct ExpressionLog {
    std::vector<std::uint32_t> records;  // every symbol record read, in order
    bool readAllKnown = false;           // register arithmetic consulted allKnown
};

// Which processor the statements are for: the CPU, or the RSP in which the
// vector unit's words count and only part of the scalar set is there.
enum class InstructionSet : std::uint8_t { Cpu, Rsp };

struct AssemblyState {
    Diagnostics diagnostics{&std::cout};  // the console and the run's warning count

    std::uint32_t lineNumber = 0;
    bool pcKnown = true;    // the location counter is known at this point of the pass
    bool allKnown = true;   // no reference to an unknown symbol yet in this pass
    bool lineKnown = true;  // every operand of the current statement is known

    bool originPending = true;  // no org with a known address met yet in the run
    std::uint32_t origin = 0;

    bool inObj = false;
    std::uint32_t objReturnPc = 0;
    std::uint32_t objStartPc = 0;
    bool objSavedPcKnown = false;

    InstructionSet instructionSet = InstructionSet::Cpu;  // every pass starts on the CPU

    bool watchEnabled = false;
    std::uint32_t watchAddress = 0;

    // Result of the last expression evaluation.
    bool exprError = false;
    DiagnosticCode exprErrorCode = 0;
    bool exprRegister = false;
    bool exprIndirect = false;
    bool exprCop0 = false;

    std::uint32_t uncertaintyCount = 0;       // references to unknown symbols in this pass
    std::uint16_t firstUncertainOperand = 0;  // 1-based; 0 when every operand is known

    // When set, the evaluator notes what a statement's result depends on.
    ExpressionLog* expressionLog = nullptr;

    std::string programDirectory;  // ends in its separator, or empty
    FileView files;                // where relative names lead, and unsaved text
    DependencyList dependencies;   // the source, includes, incbin files and boot header read
    OpenedFiles openedFiles;       // the path behind each "#f" line of the stream
    std::string fileDirectory;     // where the file of the line being assembled was opened
    SymbolTable symbols;

    std::ostream& console() { return *diagnostics.out; }
};

}  // namespace vortel
