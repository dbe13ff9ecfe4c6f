// The linter's bookkeeping around its checks: allow comments found in the
// original files however their lines end or stretch, and findings said once.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/allow_comments.h"
#include "analysis/findings.h"

namespace vortel::analysis {
namespace {

// Builds a finding with a fixed column and text; only the file, line and check vary.
Finding findingAt(const std::string& file, std::uint32_t line, const std::string& check) {
    Finding finding;
    finding.file = file;
    finding.line = line;
    finding.column = 2;
    finding.text = "something";
    finding.check = check;
    return finding;
}

// Which of the given lines a finding survives on, for a file with this content.
std::vector<std::uint32_t> survivors(const std::string& content,
                                     const std::vector<std::uint32_t>& lines) {
    // The process id in the name keeps concurrent test processes from sharing the file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("vortel-allow-" + std::to_string(::getpid()) + ".asm");
    // Binary mode writes carriage returns and NULs exactly as given.
    std::ofstream(path, std::ios::binary) << content;
    std::vector<Finding> findings;
    for (const std::uint32_t line : lines) findings.push_back(findingAt(path.string(), line, "x"));
    std::vector<std::uint32_t> kept;
    for (const Finding& finding : withoutAllowed(findings, "")) kept.push_back(finding.line);
    std::filesystem::remove(path);
    return kept;
}

TEST(LintAllowComments, LinesAreCountedAsTheFileHoldsThem) {
    const std::string allow = " nop ; lint: allow x";
    const std::string longLine(200000, 'a');  // longer than a read block
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::uint32_t> lines;
        std::vector<std::uint32_t> kept;
    };
    const Case cases[] = {
        {"allow on the line and on the line before", " nop\n" + allow + "\n nop\n nop\n",
         {1, 2, 3, 4}, {1, 4}},
        {"carriage returns and NULs stay in the line", std::string(" a\r\n b\0c\n", 9) + allow + "\r\n",
         {1, 2, 3, 4}, {1, 2}},
        {"last line without a line end", " nop\n" + allow, {1, 2, 3}, {1}},
        {"lines longer than a read block", longLine + "\n" + allow + "\n" + longLine + "\n nop\n",
         {1, 2, 3, 4}, {1, 4}},
        {"allow inside a long line", longLine + "; lint: allow x\n nop\n", {1, 2, 3}, {3}},
        {"beyond the end", " nop\n", {1, 5, 9}, {1, 5, 9}},
        {"empty lines", "\n\n" + allow + "\n\n\n", {2, 3, 4, 5}, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(survivors(c.content, c.lines), c.kept);
    }
}

TEST(LintAllowComments, AMissingFileSilencesNothing) {
    const std::vector<Finding> findings{findingAt("no-such-file.asm", 3, "x")};
    // Findings whose file cannot be opened all pass through.
    EXPECT_EQ(withoutAllowed(findings, "no-such-directory/").size(), 1u);
}

// Adding an identical finding again keeps one copy. A change to the file, line, column or text
// makes a finding distinct, giving 5 in insertion order.
TEST(LintFindings, TheSameFindingIsKeptOnceAndNearOnesAll) {
    FindingList list;
    Finding base = findingAt("a.asm", 4, "x");
    list.add(base);
    list.add(base);
    Finding otherFile = base;
    otherFile.file = "b.asm";
    Finding otherLine = base;
    otherLine.line = 5;
    Finding otherColumn = base;
    otherColumn.column = 3;
    Finding otherText = base;
    otherText.text = "something else";
    for (const Finding& finding : {otherFile, otherLine, otherColumn, otherText}) {
        list.add(finding);
        list.add(finding);
    }
    ASSERT_EQ(list.all().size(), 5u);
    EXPECT_EQ(list.all()[0].file, "a.asm");
    EXPECT_EQ(list.all()[4].text, "something else");
    // clear also forgets which findings were seen, so the same finding is accepted again.
    list.clear();
    list.add(base);
    EXPECT_EQ(list.all().size(), 1u);
}

}  // namespace
}  // namespace vortel::analysis
