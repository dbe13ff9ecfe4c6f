/*
 * Gathers program facts as the preprocessor and the assembler report them. Macro definitions and
 * calls arrive through the MacroObserver callbacks, each assembled line arrives through beforeLine
 * and afterLine, and the label values are resolved in finish. fileIndex interns file names into
 * facts_.files, so every fact refers to its file by index. startPass clears the per-pass lines,
 * texts, bytes and pending definitions, while macros and their calls persist across passes.
 */
#include "analysis/fact_recorder.h"

#include <cstdint>

#include "preprocessor/macro_definition.h"
#include "symbols/symbol_table.h"

namespace vortel::analysis {

namespace {

// The assignment word after a label field, if any: equ, equne or equr.
std::optional<SymbolOrigin> assignmentAfter(std::string_view line, std::size_t position) {
    while (position < line.size() && !isSymbolChar(line[position])) ++position;
    // The word is folded to lower case, so EQU and Equ match too; any other word, or none, gives
    // nullopt, and the name then counts as a label.
    std::size_t end = position;
    while (end < line.size() && isSymbolChar(line[end])) ++end;
    std::string word;
    for (std::size_t i = position; i < end; ++i) word += foldLower(line[i]);
    if (word == "equ") return SymbolOrigin::Equ;
    if (word == "equne") return SymbolOrigin::Equne;
    if (word == "equr") return SymbolOrigin::Equr;
    return std::nullopt;
}

}  // namespace

std::uint32_t FactRecorder::fileIndex(std::string_view name) {
    // Checking the last index first skips the map lookup for a run of lines from the same file.
    if (lastFile_ && facts_.files[*lastFile_] == name) return *lastFile_;
    auto [at, added] =
        fileIndexes_.try_emplace(std::string(name), static_cast<std::uint32_t>(facts_.files.size()));
    // A new name gets the next index, which equals the count of files before it is added.
    if (added) facts_.files.emplace_back(name);
    lastFile_ = at->second;
    return at->second;
}

void FactRecorder::onDefinition(const DefinitionHeader& header, const MacroDefinition&,
                                std::string_view line, std::uint32_t lineNumber,
                                std::string_view fileName) {
    // A macro defined again replaces the first: the newest definition is the one calls meet.
    MacroFact macro;
    macro.name = header.name;
    macro.parameters = header.parameters;
    macro.hasParameterList = header.hasParameterList;
    macro.file = fileIndex(fileName);
    macro.line = lineNumber;
    if (header.bodyStart < line.size()) macro.body = std::string(line.substr(header.bodyStart));
    // A name keeps the index it was first given, so a redefinition overwrites that slot, and calls
    // recorded earlier then point at the newest definition.
    auto [at, added] =
        macroIndexes_.try_emplace(header.name, static_cast<std::uint32_t>(facts_.macros.size()));
    if (added)
        facts_.macros.push_back(std::move(macro));
    else
        facts_.macros[at->second] = std::move(macro);
}

void FactRecorder::onInvocation(const MacroDefinition& macro, std::string_view, std::size_t start,
                                std::size_t, std::uint32_t lineNumber, std::string_view fileName) {
    // Later sweeps see expanded text: its columns are not the source's, and a
    // body that names its own macro twice doubles their number every sweep.
    if (sweep_ > 1) return;
    const auto found = macroIndexes_.find(macro.name);
    if (found == macroIndexes_.end()) return;
    // The call is stored with its macro's index and its start column; the line text and end column
    // are not kept.
    facts_.macroCalls.push_back({found->second, fileIndex(fileName), lineNumber,
                                 static_cast<std::uint32_t>(start)});
}

void FactRecorder::startPass() {
    facts_.lines.clear();
    facts_.texts.clear();
    facts_.bytes.clear();
    definitions_.clear();
    pending_.clear();
}

void FactRecorder::beforeLine(std::string_view line, std::string_view fileName,
                              std::uint32_t lineNumber, bool inExpansion,
                              const AssemblyState& state, std::uint32_t pc) {
    LineFact fact;
    fact.file = fileIndex(fileName);
    fact.line = lineNumber;
    fact.address = pc;
    fact.addressKnown = state.pcKnown;
    fact.inExpansion = inExpansion;
    fact.set = state.instructionSet;
    fact.firstByte = static_cast<std::uint32_t>(facts_.bytes.size());
    // Only lines inside an expansion keep their text. A line whose text would push the buffer past
    // 32-bit offsets keeps none.
    if (inExpansion && facts_.texts.size() + line.size() <= UINT32_MAX) {
        fact.textStart = static_cast<std::uint32_t>(facts_.texts.size());
        fact.textLength = static_cast<std::uint32_t>(line.size());
        facts_.texts.append(line);
    }
    facts_.lines.push_back(std::move(fact));
    noteDefinition(line, facts_.lines.back().file, lineNumber);
}

void FactRecorder::afterLine(std::size_t keptBytes) {
    LineFact& fact = facts_.lines.back();
    // keptBytes is a running total, so subtracting firstByte gives this line's bytes; back()
    // requires that beforeLine ran for this line.
    fact.byteCount = static_cast<std::uint32_t>(keptBytes - fact.firstByte);
}

void FactRecorder::noteDefinition(std::string_view line, std::uint32_t file,
                                  std::uint32_t lineNumber) {
    // Only a name that starts in column 0 counts as a definition.
    if (!isSymbolChar(charAt(line, 0))) return;
    std::size_t end = 0;
    while (isSymbolChar(charAt(line, end))) ++end;
    std::string name;
    for (std::size_t i = 0; i < end; ++i) name += foldLower(line[i]);
    // A name already seen in this pass keeps its first place; startPass clears definitions_.
    if (definitions_.count(name) != 0) return;
    SymbolFact symbol;
    symbol.name = name;
    symbol.origin = assignmentAfter(line, end).value_or(SymbolOrigin::Label);
    symbol.file = file;
    symbol.line = lineNumber;
    definitions_.insert(std::move(name));
    pending_.push_back(std::move(symbol));
}

void FactRecorder::finish(const AssemblyState& state) {
    // An empty path stands for a file that openedFiles does not name, so filePaths stays parallel
    // to files.
    facts_.filePaths.clear();
    for (const std::string& name : facts_.files) {
        const std::string* path = state.openedFiles.firstNamed(name);
        facts_.filePaths.push_back(path != nullptr ? *path : std::string());
    }
    facts_.symbols.clear();
    for (SymbolFact& symbol : pending_) {
        const auto index = state.symbols.findExact(symbol.name);
        // A name in column 0 that is no label (a word a macro left there) has no record.
        if (!index || *index < BUILTIN_SYMBOLS) continue;
        // The fact takes its value, kind and known flag from the record as the last pass left it.
        const SymbolRecord& record = state.symbols[*index];
        symbol.value = record.value;
        symbol.kind = record.kind;
        symbol.known = record.known;
        facts_.symbols.push_back(std::move(symbol));
    }
    // pending_ is emptied here, and the next pass's beforeLine calls fill it again.
    pending_.clear();
}

}  // namespace vortel::analysis
