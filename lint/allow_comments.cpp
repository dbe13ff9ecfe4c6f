#include "lint/allow_comments.h"

#include <fstream>
#include <map>

namespace vortel::lint {

namespace {

constexpr std::string_view ALLOW_MARK = "lint: allow";

using FileLines = std::vector<std::string>;

FileLines readLines(const std::string& name, const std::string& programDirectory) {
    FileLines lines;
    std::ifstream file(name);
    if (!file) file.open(programDirectory + name);
    std::string line;
    while (std::getline(file, line)) lines.push_back(line);
    return lines;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

bool commentAllows(const std::string& line, const std::string& name) {
    const std::size_t comment = line.find(';');
    if (comment == std::string::npos) return false;
    for (std::size_t at = line.find(ALLOW_MARK, comment); at != std::string::npos;
         at = line.find(ALLOW_MARK, at + 1)) {
        // The names follow, separated by blanks or commas, up to the first other word.
        std::size_t position = at + ALLOW_MARK.size();
        for (;;) {
            while (position < line.size() && (line[position] == ' ' || line[position] == ',' ||
                                              line[position] == '\t'))
                ++position;
            const std::size_t start = position;
            while (position < line.size() && isNameChar(line[position])) ++position;
            if (position == start) break;
            if (line.compare(start, position - start, name) == 0 && position - start == name.size())
                return true;
        }
    }
    return false;
}

std::vector<Finding> withoutAllowed(std::vector<Finding> findings,
                                    const std::string& programDirectory) {
    std::map<std::string, FileLines> files;
    std::vector<Finding> kept;
    for (Finding& finding : findings) {
        if (finding.check.empty() || finding.line == 0) {
            kept.push_back(std::move(finding));
            continue;
        }
        auto [entry, added] = files.try_emplace(finding.file);
        if (added) entry->second = readLines(finding.file, programDirectory);
        const FileLines& lines = entry->second;
        const auto allows = [&](std::uint32_t number) {
            return number >= 1 && number <= lines.size() &&
                   commentAllows(lines[number - 1], finding.check);
        };
        if (allows(finding.line) || allows(finding.line - 1)) continue;
        kept.push_back(std::move(finding));
    }
    return kept;
}

}  // namespace vortel::lint
