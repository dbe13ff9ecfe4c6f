/*
 * Prints findings in file:line:column form and collects them in a list that drops repeats, keyed
 * by a hash of file, line, column and text.
 */
#include "analysis/findings.h"

#include <functional>

namespace vortel::analysis {

void printFinding(std::ostream& out, const Finding& finding) {
    out << finding.file << ':';
    if (finding.line != 0) {
        out << finding.line << ':';
        if (finding.column != 0) out << finding.column << ':';
    }
    out << (finding.severity == Severity::Error ? " error: " : " warning: ") << finding.text;
    if (!finding.check.empty()) out << " [-W" << finding.check << ']';
    out << '\n';
}

namespace {

// Severity and check are left out of both the hash and the comparison, so two findings that differ
// only in those count as the same.
std::size_t sameness(const Finding& finding) {
    std::size_t hash = std::hash<std::string>{}(finding.file);
    const auto mix = [&hash](std::size_t value) {
        // Each value is folded in with shifts of the running hash, so the order of the fields
        // changes the result.
        hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    };
    mix(finding.line);
    mix(finding.column);
    mix(std::hash<std::string>{}(finding.text));
    return hash;
}

bool same(const Finding& a, const Finding& b) {
    return a.line == b.line && a.column == b.column && a.file == b.file && a.text == b.text;
}

}  // namespace

void FindingList::add(Finding finding) {
    // A statement met twice in one pass (a macro body, a warning that every
    // sweep repeats) says the same thing once.
    const std::size_t hash = sameness(finding);
    const auto [first, last] = seen_.equal_range(hash);
    for (auto at = first; at != last; ++at)
        if (same(findings_[at->second], finding)) return;
    seen_.emplace(hash, findings_.size());
    findings_.push_back(std::move(finding));
}

}  // namespace vortel::analysis
