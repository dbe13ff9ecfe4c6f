#include "analysis/allow_comments.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace vortel::analysis {

namespace {

constexpr std::string_view ALLOW_MARK = "lint: allow";
constexpr std::size_t READ_BLOCK_SIZE = 1 << 16;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The lines of one file that findings point at, and the lines before them.
using FileLines = std::map<std::uint32_t, std::string>;

// Keeps only the wanted lines: a program of a million lines may have thousands
// of findings, and holding every line would cost more than the checks.
// Lines end at '\n' alone; the last line counts when it holds anything.
void readWantedLines(const std::string& name, const std::string& programDirectory,
                     const OpenedFiles* opened, FileLines& wanted) {
    // The path vortel read the file by, when it is known.
    const std::string* path = opened != nullptr ? opened->firstNamed(name) : nullptr;
    std::unique_ptr<std::FILE, FileCloser> file;
    if (path != nullptr) file.reset(std::fopen(path->c_str(), "rb"));
    if (!file) file.reset(std::fopen(name.c_str(), "rb"));
    if (!file) file.reset(std::fopen((programDirectory + name).c_str(), "rb"));
    if (!file) return;
    std::vector<char> block(READ_BLOCK_SIZE);
    std::string line;  // the part of the current line read so far
    std::uint32_t number = 1;
    auto next = wanted.begin();
    while (next != wanted.end()) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
        if (got == 0) break;
        const char* at = block.data();
        const char* const end = at + got;
        while (next != wanted.end()) {
            const auto* newline = static_cast<const char*>(std::memchr(at, '\n', end - at));
            if (number == next->first) line.append(at, newline != nullptr ? newline : end);
            if (newline == nullptr) break;
            if (number == next->first) {
                next->second = std::move(line);
                ++next;
            }
            line.clear();
            ++number;
            at = newline + 1;
        }
    }
    if (next != wanted.end() && number == next->first && !line.empty()) next->second = line;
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
                                    const std::string& programDirectory,
                                    const OpenedFiles* opened) {
    std::map<std::string, FileLines> files;
    for (const Finding& finding : findings) {
        if (!silenceable(finding)) continue;
        FileLines& lines = files[finding.file];
        lines.try_emplace(finding.line);
        if (finding.line > 1) lines.try_emplace(finding.line - 1);
    }
    for (auto& [name, lines] : files) readWantedLines(name, programDirectory, opened, lines);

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

}  // namespace vortel::analysis
