#pragma once
// Flattens the source and its includes into "temp.tmp", collects the macros and
// expands them in sweeps into the final stream "temp2.tmp".

#include <string>

#include "assembler/assembly_state.h"

namespace vortel {

constexpr const char* FIRST_STREAM_NAME = "temp.tmp";
constexpr const char* FINAL_STREAM_NAME = "temp2.tmp";

// 0 on success, 1 on any failure (its message has been printed).
int preprocessSource(const std::string& sourceName, AssemblyState& state);

}  // namespace vortel
