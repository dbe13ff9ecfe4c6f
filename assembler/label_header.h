#pragma once
// The label header file: an assembly source that re-states every exported
// label and constant, checks the origin and pulls the binary in.

#include <string>

#include "symbols/assembly_state.h"

namespace vortel {

// False when the file could not be created or written.
bool writeLabelHeader(const AssemblyState& state, const std::string& headerName,
                      const std::string& outputName);

}  // namespace vortel
