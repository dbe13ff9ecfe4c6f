#pragma once
// What the linter has to say: each finding with its place in the original
// source, printed in the GNU format that editors and CI annotators read.

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vortel::analysis {

enum class Severity { Warning, Error };

struct Finding {
    std::string file;           // as the stream names it: the source or an include
    std::uint32_t line = 0;     // 0: about the program as a whole
    std::uint32_t column = 0;   // 1-based; 0 when a macro expansion makes it meaningless
    Severity severity = Severity::Warning;
    std::string text;
    std::string check;  // the -W name of a lint check; empty for vortel's own diagnostics
};

// "file:line:column: warning: text [-Wname]", leaving out what a finding lacks.
void printFinding(std::ostream& out, const Finding& finding);

// Findings of one kind of work: the preprocessing keeps them, a pass replaces
// them, since only the last pass over the program tells its final state.
class FindingList {
public:
    void add(Finding finding);
    void clear() {
        findings_.clear();
        seen_.clear();
    }
    const std::vector<Finding>& all() const { return findings_; }

private:
    std::vector<Finding> findings_;
    // Findings by a hash of what makes two the same; a shared hash is
    // settled by comparing the findings themselves.
    std::unordered_multimap<std::size_t, std::size_t> seen_;
};

}  // namespace vortel::analysis
