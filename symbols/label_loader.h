#pragma once
// Sizing and filling the symbol table from the preprocessed stream.

#include <cstdint>
#include <optional>
#include <string>

#include "symbols/diagnostics.h"
#include "symbols/symbol_table.h"

namespace vortel {

// Lines of the stream that start a label; nothing when the stream cannot be opened.
std::optional<std::uint32_t> countLabelLines(const std::string& streamName);

enum class LoadResult {
    Loaded,
    CannotOpen,   // the stream could not be opened
    Failed,       // a diagnostic (duplicate symbol, bad marker) was reported
};

// Appends one record per label line behind the built-ins. vortel stops at the
// first diagnostic; with `reportEvery` the rest of the stream is still loaded
// and judged, and the result is Failed at the end.
LoadResult loadLabels(const std::string& streamName, SymbolTable& symbols,
                      Diagnostics& diagnostics, bool reportEvery = false);

}  // namespace vortel
