#pragma once
// Flattens the source and its includes into "temp.tmp", collects the macros and
// expands them in sweeps into the final stream "temp2.tmp".

#include <cstdint>
#include <string>

#include "preprocessor/macro_observer.h"
#include "symbols/assembly_state.h"

namespace vortel {

constexpr const char* FIRST_STREAM_NAME = "temp.tmp";
constexpr const char* FINAL_STREAM_NAME = "temp2.tmp";

// A macro that expands to its own name would make every sweep expand again.
constexpr std::uint32_t MAX_SWEEPS = 100;
// A sweep may write this much, plus a multiple of what include expansion wrote,
// before its growth counts as an expansion that does not end.
constexpr std::uint64_t SWEEP_OUTPUT_ALLOWANCE = std::uint64_t{64} << 20;
constexpr std::uint64_t SWEEP_OUTPUT_GROWTH = 16;
// Memory for the stretches one sweep leaves for the next to copy as blocks
// (two lists live at a time); what does not fit is read line by line.
constexpr std::uint64_t SWEEP_STRETCH_BUDGET = std::uint64_t{8} << 20;

struct StreamFiles {
    std::string first = FIRST_STREAM_NAME;
    std::string final = FINAL_STREAM_NAME;
};

struct SweepLimits {
    std::uint32_t maxSweeps = MAX_SWEEPS;
    std::uint64_t outputAllowance = SWEEP_OUTPUT_ALLOWANCE;
    std::uint64_t outputGrowth = SWEEP_OUTPUT_GROWTH;
    std::uint64_t stretchBudget = SWEEP_STRETCH_BUDGET;  // 0: every line is read
};

// 0 on success, 1 on any failure (its message has been printed).
int preprocessSource(const std::string& sourceName, AssemblyState& state);

// The same with other stream files and bounds.
int preprocessSource(const std::string& sourceName, AssemblyState& state,
                     const StreamFiles& files, const SweepLimits& limits,
                     MacroObserver* observer = nullptr);

}  // namespace vortel
