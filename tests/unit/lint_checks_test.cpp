// The linter's command line, its reading of operands in the line, and its
// statement checks over every row of the opcode table, the extensions' included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/pass_loop.h"
#include "encoder/opcode_table.h"
#include "lint/expression_chain.h"
#include "lint/lint_options.h"
#include "lint/statement_checks.h"
#include "platform/output_file.h"
#include "symbols/symbol_table.h"

namespace vortel::lint {
namespace {

struct OptionCase {
    std::vector<std::string> arguments;
    bool extension;
    bool bootLoadSize;
    bool delaySlotLabel;
};

TEST(LintOptions, ExtensionWaitsForItsOptionAndTheLastChoiceWins) {
    const std::vector<OptionCase> cases{
        {{"a.asm"}, false, false, true},
        {{"a.asm", "-r"}, false, true, true},
        {{"-Wextension", "a.asm"}, true, false, true},
        {{"a.asm", "-Wextension", "-Wno-extension"}, false, false, true},
        {{"a.asm", "-Wno-extension", "-Wextension"}, true, false, true},
        {{"a.asm", "-r", "-Wno-boot-load-size"}, false, false, true},
        {{"a.asm", "-Wboot-load-size"}, false, true, true},
        {{"a.asm", "-Wno-delay-slot-label"}, false, false, false},
    };
    for (const OptionCase& c : cases) {
        const ParsedCommandLine parsed = parseLintCommandLine(c.arguments);
        ASSERT_TRUE(parsed.options) << parsed.problem;
        const EnabledChecks& checks = parsed.options->checks;
        EXPECT_EQ(checks[CHECK_EXTENSION], c.extension) << c.arguments.back();
        EXPECT_EQ(checks[CHECK_BOOT_LOAD_SIZE], c.bootLoadSize) << c.arguments.back();
        EXPECT_EQ(checks[CHECK_DELAY_SLOT_LABEL], c.delaySlotLabel) << c.arguments.back();
        EXPECT_TRUE(checks[CHECK_DELAY_SLOT]);
    }
}

TEST(LintOptions, UnknownChecksAreRefusedEitherWay) {
    for (const char* argument : {"-Weverything", "-Wno-everything", "-W", "-Wno-"}) {
        const ParsedCommandLine parsed = parseLintCommandLine({"a.asm", argument});
        EXPECT_FALSE(parsed.options) << argument;
        EXPECT_NE(parsed.problem.find("unknown check"), std::string::npos) << argument;
    }
}

TEST(LintOperandPlaces, CommasInStringsAndBracketsDoNotSeparateOperands) {
    struct Case {
        std::string line;
        int slot;
        std::optional<std::size_t> start;
    };
    const std::vector<Case> cases{
        {"        lw t0, 4(t1)", 2, 15},
        {"        addiu t2, t2, x&$FFFF", 3, 22},
        {"        db \"a,b\", ',', 7", 3, 23},
        {"        dw (1,2), 3", 2, 18},
        {"        jr ra", 2, std::nullopt},
        {"        db \"open", 2, std::nullopt},
        {"        nop", 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(operandStart(c.line, 8, c.slot), c.start) << c.line;
}

TEST(LintOperandPlaces, AnOperandPastTheLastFieldIsReadAsTheLastField) {
    const OpcodeEntry& addS = OPCODES[lookupOpcode("add.s", 0)->index];
    EXPECT_EQ(readingOf(addS, 1), READ_FPU_REGISTER);
    const OpcodeEntry& floatData = OPCODES[lookupOpcode("float", 0)->index];
    EXPECT_EQ(readingOf(floatData, 9), READ_FLOAT);
    const OpcodeEntry& dw = OPCODES[lookupOpcode("dw", 0)->index];
    EXPECT_EQ(readingOf(dw, 9), READ_EXPRESSION);
}

// Lines run through the statement checks as a pass would run them.
class CheckedLines {
public:
    explicit CheckedLines(bool extension) {
        checks_.enabled.fill(true);
        checks_.enabled[CHECK_EXTENSION] = extension;
        state_.symbols.allocate(BUILTIN_SYMBOLS);
        state_.symbols.addBuiltinSymbols();
        output_.discardWrites();
        place_.file = "a.asm";
        checker_.setPlace(place_);
        checker_.startPass();
    }
    void run(const std::string& line) {
        ++place_.line;
        checker_.checkLine(line);
        assembleLine(state_, line, output_, pc_, nullptr, 0, &checker_);
    }
    // "line:check" of every finding.
    std::vector<std::string> seen() const {
        std::vector<std::string> all;
        for (const Finding& finding : findings_.all())
            all.push_back(std::to_string(finding.line) + ":" + finding.check);
        return all;
    }

private:
    EnabledChecks checks_;
    FindingList findings_;
    AssemblyState state_;
    OutputFile output_;
    SourcePlace place_;
    StatementChecker checker_{checks_, findings_};
    std::uint32_t pc_ = 0x80000400;
};

std::string mnemonicOf(const OpcodeEntry& entry) {
    return std::string(entry.name.substr(0, entry.name.size() - 1));
}

TEST(LintStatementChecks, ExtensionReportsEveryRowBeyondTheBaseLanguageAndNoOther) {
    CheckedLines lines(true);
    std::vector<std::string> expected;
    std::size_t line = 0;
    for (std::size_t i = 0; i < OPCODES.size(); ++i) {
        // Rows that the CPU's instruction set finds under their own name.
        const std::string text = "        " + mnemonicOf(OPCODES[i]);
        const auto found = lookupOpcode(text, 8);
        if (!found || found->index != i) continue;
        lines.run(text);
        ++line;
        if (OPCODES[i].flags & OPF_EXTENSION) expected.push_back(std::to_string(line) + ":extension");
    }
    std::vector<std::string> reported;
    for (const std::string& finding : lines.seen())
        if (finding.ends_with(":extension")) reported.push_back(finding);
    EXPECT_EQ(reported, expected);
    // Every row of the CPU's extensions was found and checked.
    EXPECT_EQ(expected.size(), CPU_EXTENSION_TABLE.size() + FPU_TABLE.size());
}

TEST(LintStatementChecks, EveryBranchAndJumpOpensADelaySlot) {
    std::size_t transfers = 0;
    for (const OpcodeEntry& entry : OPCODES) {
        const std::string name = mnemonicOf(entry);
        const auto found = lookupOpcode(name, 0);
        if (!found || &OPCODES[found->index] != &entry) continue;
        const bool transfer = (entry.flags & (OPF_PC_RELATIVE | OPF_JUMP_TARGET)) != 0 ||
                              name == "jr" || name == "jalr";
        if (!transfer) continue;
        ++transfers;
        CheckedLines lines(false);
        lines.run("        " + name);
        lines.run("        j $80000400");
        lines.run("        nop");
        lines.run("        " + name);
        lines.run("next    addiu sp, sp, -8");
        EXPECT_EQ(lines.seen(), (std::vector<std::string>{"2:delay-slot", "5:delay-slot-label"}))
            << name;
    }
    // The base language's 24, and b, bal and the four COP1 branches.
    EXPECT_EQ(transfers, 30u);
}

}  // namespace
}  // namespace vortel::lint
