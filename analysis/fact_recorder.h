#pragma once
// Keeps what the passes and the preprocessor learn about a program while the
// checks run beside them: the macros and their calls, and per pass the lines,
// their addresses and bytes, and where each name was defined.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/program_analysis.h"
#include "preprocessor/macro_observer.h"

namespace vortel::analysis {

// The bytes of one pass kept for the facts; a program that writes more keeps
// its lines and addresses but not the bytes beyond.
constexpr std::size_t KEPT_BYTES_LIMIT = std::size_t{16} << 20;

class FactRecorder : public MacroObserver {
public:
    explicit FactRecorder(ProgramFacts& facts) : facts_(facts) {}

    std::uint32_t fileIndex(std::string_view name);

    void onDefinition(const DefinitionHeader& header, const MacroDefinition& macro,
                      std::string_view line, std::uint32_t lineNumber,
                      std::string_view fileName) override;
    void onInvocation(const MacroDefinition& macro, std::string_view line, std::size_t start,
                      std::size_t end, std::uint32_t lineNumber,
                      std::string_view fileName) override;
    void onSweep(std::uint32_t sweep) override { sweep_ = sweep; }

    // A pass starts over: only the last pass's lines count.
    void startPass();
    // Before the line is assembled: where it comes from and where it lands.
    void beforeLine(std::string_view line, std::string_view fileName, std::uint32_t lineNumber,
                    bool inExpansion, const AssemblyState& state, std::uint32_t pc);
    // After it: the bytes the pass kept grew to `keptBytes`.
    void afterLine(std::size_t keptBytes);
    // Every label's value as the last pass left it.
    void finish(const AssemblyState& state);

private:
    void noteDefinition(std::string_view line, std::uint32_t file, std::uint32_t lineNumber);

    ProgramFacts& facts_;
    std::unordered_map<std::string, std::uint32_t> fileIndexes_;
    std::optional<std::uint32_t> lastFile_;  // lines come in long runs from one file
    std::unordered_map<std::string, std::uint32_t> macroIndexes_;
    // Definitions of the pass, by folded name: the first one counts.
    std::unordered_set<std::string> definitions_;
    std::vector<SymbolFact> pending_;  // their values come when the pass is over
    std::uint32_t sweep_ = 0;
};

}  // namespace vortel::analysis
