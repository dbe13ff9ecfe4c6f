#pragma once
// Where a line names the program's macros and symbols, as the preprocessor
// and the passes would read it: macro calls are found as the expansion sweep
// finds them (plain text, exact case, inside words and strings too, the first
// macro in table order winning at each position), and symbol names are the
// words left over that stand where an expression is read.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/program_analysis.h"
#include "lsp/features/source_text.h"

namespace vortel::lsp {

struct MacroSpan {
    std::uint32_t macro = 0;  // index into the macro list scanned with
    std::uint32_t start = 0;  // byte offsets into the line
    std::uint32_t end = 0;
    bool definition = false;  // the name of a "#define" line
};

// A word that names a symbol if the program has one by that name.
struct NameSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool definition = false;  // a name in column 0
};

struct LineNames {
    std::vector<MacroSpan> macros;
    std::vector<NameSpan> names;
    // The mnemonic or directive word, when the line has one outside a macro call.
    std::optional<Token> mnemonic;
};

// The macros' names by their first byte, in table order, for the sweep.
class MacroIndex {
public:
    explicit MacroIndex(const std::vector<analysis::MacroFact>& macros);
    const std::vector<analysis::MacroFact>& macros() const { return *macros_; }
    // The first macro in table order whose name starts at `at`.
    std::optional<std::uint32_t> matchAt(std::string_view text, std::size_t at) const;

private:
    const std::vector<analysis::MacroFact>* macros_;
    std::vector<std::vector<std::uint32_t>> byFirstByte_;  // 256 lists
};

// Whether the line is a macro definition ("#define " in any case in column 0).
bool isDefinitionLine(std::string_view line);

// Where the line's code ends: at its comment, or at its end.
std::uint32_t codeEnd(std::string_view line, const std::vector<Token>& tokens);

// The names on one line; `tokens` are the line's, `set` the instruction set
// the passes read it in.
LineNames namesOfLine(std::string_view line, const std::vector<Token>& tokens,
                      const MacroIndex& macros, InstructionSet set);

}  // namespace vortel::lsp
