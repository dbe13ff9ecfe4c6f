#pragma once
// The closing statistics of a run.

#include <cstdint>
#include <ostream>
#include <string>

namespace vortel {

// Prints the "lines assembled" line and the speed line for `ticks` of 1/18.2 s.
void printStatistics(std::ostream& out, std::uint32_t ticks, std::uint32_t lines,
                     std::uint32_t bytes);

// Printed like C's "%g": 6 significant digits, no trailing zeros.
std::string formatGeneral(float value);

}  // namespace vortel
