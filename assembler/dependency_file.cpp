/*
 * Builds the make rule for the output from every file the run read, with an empty rule for each
 * prerequisite. It writes the rule to a '.partial' file and renames that over the target only
 * after the write succeeded.
 */
#include "assembler/dependency_file.h"

#include <cstdio>
#include <fstream>

namespace vortel {

std::string escapeForMake(std::string_view path) {
    std::string escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        if (c == ' ' || c == '\t' || c == '#') escaped += '\\';
        if (c == '$') escaped += '$';
        escaped += c;
    }
    return escaped;
}

std::string dependencyRule(const std::string& target, const std::vector<std::string>& prerequisites) {
    std::string rule = escapeForMake(target);
    rule += ':';
    for (const std::string& path : prerequisites) rule.append(" ").append(escapeForMake(path));
    rule += '\n';
    for (const std::string& path : prerequisites) rule.append("\n").append(escapeForMake(path)).append(":\n");
    return rule;
}

bool writeDependencyFile(const std::string& name, const std::string& target,
                         const std::vector<std::string>& prerequisites) {
    const std::string partial = name + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << dependencyRule(target, prerequisites);
        file.close();
        // close() flushes the stream, so this check after it catches a failed write as well as a
        // failed open.
        if (!file) {
            std::remove(partial.c_str());
            return false;
        }
    }
    // On a failed rename the partial file is removed, so none is left behind.
    if (std::rename(partial.c_str(), name.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace vortel
