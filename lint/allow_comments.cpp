#include "lint/allow_comments.h"

#include <fstream>
#include <cstdint>
#include <map>

namespace vortel::lint {

namespace {

constexpr std::string_view ALLOW_MARK = "lint: allow";

// The lines of one file that findings point at, and the lines before them.
using FileLines = std::map<std::uint32_t, std::string>;

// Keeps only the wanted lines: a program of a million lines may have thousands
// of findings, and holding every line would cost more than the checks.
void readWantedLines(const std::string& name, const std::string& programDirectory,
                     FileLines& wanted) {
    std::ifstream file(name);
    if (!file) file.open(programDirectory + name);
    std::string line;
    auto next = wanted.begin();
    for (std::uint32_t number = 1; next != wanted.end() && std::getline(file, line); ++number) {
        if (number != next->first) continue;
        next->second = line;
        ++next;
    }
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

namespace {

bool silenceable(const Finding& finding) { return !finding.check.empty() && finding.line != 0; }

}  // namespace

std::vector<Finding> withoutAllowed(std::vector<Finding> findings,
                                    const std::string& programDirectory) {
    std::map<std::string, FileLines> files;
    for (const Finding& finding : findings) {
        if (!silenceable(finding)) continue;
        FileLines& lines = files[finding.file];
        lines.try_emplace(finding.line);
        if (finding.line > 1) lines.try_emplace(finding.line - 1);
    }
    for (auto& [name, lines] : files) readWantedLines(name, programDirectory, lines);

    std::vector<Finding> kept;
    for (Finding& finding : findings) {
        if (silenceable(finding)) {
            const FileLines& lines = files[finding.file];
            const auto allows = [&](std::uint32_t number) {
                const auto line = lines.find(number);
                return line != lines.end() && commentAllows(line->second, finding.check);
            };
            if (allows(finding.line) || allows(finding.line - 1)) continue;
        }
        kept.push_back(std::move(finding));
    }
    return kept;
}

}  // namespace vortel::lint
