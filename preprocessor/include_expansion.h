#pragma once
// First stage: the source and every file it includes, flattened into one
// stream with "#f"/"#l"/"#m" markers, comments removed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "symbols/assembly_state.h"
#include "platform/text_file.h"

namespace vortel {

// Nested files allowed, the source counted as the first. Cycles through other
// files, or through another spelling of a name, would otherwise never end.
constexpr unsigned MAX_INCLUDE_DEPTH = 64;

// A file included again is read from memory: a tree that includes the same
// files thousands of times would otherwise spend its time opening them.
// Only files met twice are held, each up to the first limit, all of them
// up to the second; the rest are read from disk every time.
constexpr std::size_t HELD_INCLUDE_LIMIT = std::size_t{1} << 18;
constexpr std::size_t HELD_INCLUDES_BUDGET = std::size_t{1} << 24;

struct IncludedFile {
    enum class Source { Disk, Held, DiskAlways };
    std::string path;  // the one that opened it first
    Source source = Source::Disk;
    std::string bytes;  // while Held
};

// What the whole expansion shares, whichever file it is in.
struct IncludeRun {
    AssemblyState& state;
    TextWriter& output;
    std::uint32_t definitionCount = 0;  // sizes the macro table
    std::uint32_t lineTotal = 0;        // becomes the "#t" line
    std::unordered_map<std::string, IncludedFile> included{};  // by the path opened
    std::size_t heldBytes = 0;
    std::size_t heldLimit = HELD_INCLUDE_LIMIT;
    std::size_t heldBudget = HELD_INCLUDES_BUDGET;
    // The stream being written changes as it is included; never held.
    std::optional<FileIdentity> streamFile{};
};

// Writes the block of one file, its includes expanded; 0 on success.
// `namingDirectory` is where the file naming it was opened (empty for the
// source), the last place `name` is looked for. `depth` is 1 for the source.
int includeFile(const std::string& name, const std::string& namingDirectory, bool macrosOnly,
                unsigned depth, IncludeRun& run);

}  // namespace vortel
