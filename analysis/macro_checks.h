#pragma once
// macro-in-word: a macro name or parameter replaced inside a string or inside
// a longer word, where the writer most likely meant the text to stay.

#include "analysis/checks.h"
#include "analysis/findings.h"
#include "preprocessor/macro_observer.h"

namespace vortel::analysis {

class MacroChecker : public MacroObserver {
public:
    MacroChecker(const EnabledChecks& checks, FindingList& findings)
        : checks_(checks), findings_(findings) {}

    void onDefinition(const DefinitionHeader& header, const MacroDefinition& macro,
                      std::string_view line, std::uint32_t lineNumber,
                      std::string_view fileName) override;
    void onInvocation(const MacroDefinition& macro, std::string_view line, std::size_t start,
                      std::size_t end, std::uint32_t lineNumber,
                      std::string_view fileName) override;

private:
    void warn(std::string_view fileName, std::uint32_t lineNumber, std::string text);

    const EnabledChecks& checks_;
    FindingList& findings_;
};

}  // namespace vortel::analysis
