#pragma once
// tarnwick: recomputes the boot checksum of an N64 ROM image in native or V64
// byte-swapped order and writes it back into the image.

#include <ostream>
#include <string>
#include <vector>

namespace vortel {

constexpr int TOOL_EXIT_OK = 0;
constexpr int TOOL_EXIT_ERROR = 1;
constexpr int TOOL_EXIT_USAGE = 2;

constexpr const char* TARNWICK_VERSION_TEXT = "1.0";

// `arguments` is the whole argument vector, program path first. Results go to
// `out`; usage text, errors and warnings to `err`. Returns the exit status.
int runChecksumTool(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace vortel
