#pragma once
// Sees the macros as the preprocessor defines and replaces them; the linter
// looks there for names replaced where the writer did not expect it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "preprocessor/macro_definition.h"
#include "preprocessor/macro_table.h"

namespace vortel {

class MacroObserver {
public:
    virtual ~MacroObserver() = default;
    // A definition once its body is complete; `line` is its first line.
    virtual void onDefinition(const DefinitionHeader& header, const MacroDefinition& macro,
                              std::string_view line, std::uint32_t lineNumber,
                              std::string_view fileName) = 0;
    // An invocation of `macro` whose name runs from `start` to `end` of `line`.
    virtual void onInvocation(const MacroDefinition& macro, std::string_view line,
                              std::size_t start, std::size_t end, std::uint32_t lineNumber,
                              std::string_view fileName) = 0;
    // A line that holds invocations is about to be rewritten; its invocations
    // follow, left to right.
    virtual void onLineRewrite(std::string_view) {}
    // A sweep over the stream begins, the first at 1: only the first sees the
    // lines as the source holds them, later ones what expansions made of them.
    virtual void onSweep(std::uint32_t) {}
};

}  // namespace vortel
