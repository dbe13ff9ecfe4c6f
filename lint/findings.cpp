#include "lint/findings.h"


namespace vortel::lint {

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

void FindingList::add(Finding finding) {
    // A statement met twice in one pass (a macro body, a warning that every
    // sweep repeats) says the same thing once.
    std::string key = finding.file + '\0' + std::to_string(finding.line) + ':' +
                      std::to_string(finding.column) + '\0' + finding.text;
    if (!seen_.insert(std::move(key)).second) return;
    findings_.push_back(std::move(finding));
}

}  // namespace vortel::lint
