#pragma once
// Collection of every "#define" of the flattened stream into the macro table,
// and the warning about names that hold other names.

#include "platform/text_file.h"
#include "preprocessor/macro_observer.h"
#include "preprocessor/macro_table.h"
#include "symbols/diagnostics.h"

namespace vortel {

// Reads the whole stream once; 0 on success, nonzero after a diagnostic.
int collectMacros(MacroTable& table, TextReader& input, Diagnostics& diagnostics,
                  MacroObserver* observer = nullptr);

// Warns once for each macro whose name holds the name of another macro.
void warnNestedMacroNames(const MacroTable& table, Diagnostics& diagnostics);

}  // namespace vortel
