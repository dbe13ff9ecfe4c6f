#pragma once
// macro-in-word: a macro name or parameter replaced inside a string or inside
// a longer word, where the writer most likely meant the text to stay.

#include <functional>
#include <string_view>
#include <unordered_set>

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
    void onLineRewrite(std::string_view) override;

private:
    void warn(std::string_view fileName, std::uint32_t lineNumber, std::string text);
    char quoteAt(std::string_view line, std::size_t position);

    // How far the line being rewritten has been read for quotes: its
    // invocations come left to right, and a line that expansions made long
    // holds many of them, so it is read once, not once for each.
    struct QuoteScan {
        std::size_t scanned = 0;
        char open = 0;  // the quote open at `scanned`, or 0
    };
    QuoteScan quotes_;
    // What the line being rewritten already reported: such a line repeats
    // the same few words many times. The text points into the line, which
    // stays put while it is rewritten.
    struct Said {
        const MacroDefinition* macro;
        char quote;
        std::size_t offset;  // of the name in `text`
        std::string_view text;
        bool operator==(const Said&) const = default;
    };
    struct SaidHash {
        std::size_t operator()(const Said& said) const {
            return std::hash<std::string_view>{}(said.text) ^ (said.offset * 0x9E3779B97F4A7C15ull) ^
                   std::hash<const void*>{}(said.macro);
        }
    };
    std::unordered_set<Said, SaidHash> saidInLine_;

    const EnabledChecks& checks_;
    FindingList& findings_;
};

}  // namespace vortel::analysis
