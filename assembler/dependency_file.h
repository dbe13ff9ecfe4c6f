#pragma once
// The make rule of -d: the output depends on every file the run read.

#include <string>
#include <string_view>
#include <vector>

namespace vortel {

// `path` as make reads it in a rule: blanks and '#' escaped with a backslash,
// '$' doubled.
std::string escapeForMake(std::string_view path);

// "target: prerequisites" and an empty rule for each prerequisite, so that a
// deleted include does not stop make.
std::string dependencyRule(const std::string& target, const std::vector<std::string>& prerequisites);

// Writes the rule to `name` whole or not at all: a new file replaces the old
// one only once it is complete.
bool writeDependencyFile(const std::string& name, const std::string& target,
                         const std::vector<std::string>& prerequisites);

}  // namespace vortel
