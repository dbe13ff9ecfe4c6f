#pragma once
// First stage: the source and every file it includes, flattened into one
// stream with "#f"/"#l"/"#m" markers, comments removed.

#include <cstdint>
#include <string>

#include "symbols/assembly_state.h"
#include "platform/text_file.h"

namespace vortel {

// Nested files allowed, the source counted as the first. Cycles through other
// files, or through another spelling of a name, would otherwise never end.
constexpr unsigned MAX_INCLUDE_DEPTH = 64;

// What the whole expansion shares, whichever file it is in.
struct IncludeRun {
    AssemblyState& state;
    TextWriter& output;
    std::uint32_t definitionCount = 0;  // sizes the macro table
    std::uint32_t lineTotal = 0;        // becomes the "#t" line
};

// Writes the block of one file, its includes expanded; 0 on success.
// `namingDirectory` is where the file naming it was opened (empty for the
// source), the last place `name` is looked for. `depth` is 1 for the source.
int includeFile(const std::string& name, const std::string& namingDirectory, bool macrosOnly,
                unsigned depth, IncludeRun& run);

}  // namespace vortel
