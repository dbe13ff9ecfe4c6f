#pragma once
// macro-in-word: a macro name or parameter replaced inside a string or inside
// a longer word, where the writer most likely meant the text to stay.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // The string or word around the last invocation of the line being
    // rewritten, with its text's hash: a long word holds many invocations.
    struct SpanCache {
        bool valid = false;
        char quote = 0;
        std::size_t start = 0;
        std::size_t end = 0;
        std::size_t textHash = 0;
    };
    SpanCache span_;

    // What was already reported. A macro that feeds its own expansion repeats
    // the same words millions of times over the sweeps, and a message costs
    // the whole word to write: each is written once, found again by hash.
    template <typename Text>
    struct SaidAs {
        Text file;
        std::uint32_t line = 0;
        const MacroDefinition* macro = nullptr;
        char quote = 0;
        std::size_t offset = 0;  // of the name in `text`
        Text text;
    };
    using Said = SaidAs<std::string>;
    using SaidView = SaidAs<std::string_view>;
    // Notes `said` unless it was said before; true when it is new.
    bool noteSaid(const SaidView& said, std::size_t hash);
    std::unordered_multimap<std::size_t, std::size_t> saidByHash_;  // into said_
    std::vector<Said> said_;

    const EnabledChecks& checks_;
    FindingList& findings_;
};

}  // namespace vortel::analysis
