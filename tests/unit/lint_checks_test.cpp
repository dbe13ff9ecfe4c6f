// The linter's command line, its reading of operands in the line, its
// statement checks over every row of the opcode table, the extensions' included,
// in the instruction set that finds the row, and its words for vortel's errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/pass_loop.h"
#include "encoder/opcode_table.h"
#include "analysis/expression_chain.h"
#include "lint/lint_options.h"
#include "analysis/statement_checks.h"
#include "analysis/vortel_messages.h"
#include "platform/output_file.h"
#include "symbols/symbol_table.h"

namespace vortel::analysis {
namespace {

using lint::parseLintCommandLine;
using lint::ParsedCommandLine;

// Expected state of three checks after parsing. Delay-slot is checked on its own for every case.
struct OptionCase {
    std::vector<std::string> arguments;
    bool extension;
    bool bootLoadSize;
    bool delaySlotLabel;
};

// By default, extension and boot-load-size are off and delay-slot-label is on. -r turns
// boot-load-size on, and when -W and -Wno- name the same check, the later argument decides.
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
        // The message names the last argument, which tells the cases apart.
        EXPECT_EQ(checks[CHECK_EXTENSION], c.extension) << c.arguments.back();
        EXPECT_EQ(checks[CHECK_BOOT_LOAD_SIZE], c.bootLoadSize) << c.arguments.back();
        EXPECT_EQ(checks[CHECK_DELAY_SLOT_LABEL], c.delaySlotLabel) << c.arguments.back();
        EXPECT_TRUE(checks[CHECK_DELAY_SLOT]);
    }
}

TEST(LintOptions, UnknownChecksAreRefusedEitherWay) {
    // Unknown names, empty ones included, are refused in both the -W and -Wno- forms, and no
    // options are returned.
    for (const char* argument : {"-Weverything", "-Wno-everything", "-W", "-Wno-"}) {
        const ParsedCommandLine parsed = parseLintCommandLine({"a.asm", argument});
        EXPECT_FALSE(parsed.options) << argument;
        EXPECT_NE(parsed.problem.find("unknown check"), std::string::npos) << argument;
    }
}

// Slots count operands from 1, starting after the mnemonic at column 8. In the db line, the comma
// inside "a,b" and the quoted ',' are skipped, so slot 3 is the 7 at 23. A missing operand or an
// unclosed string gives nullopt.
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
    // An operand index past the row's fields takes the reading of the last field, so data rows
    // such as float and dw read any number of values.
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
    // All checks start on, with extension chosen by the caller. The table holds only the builtins,
    // writes are discarded, and the checker gets its place before the pass starts.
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
        // The line number is raised first, so the first line is 1, matching the numbers in seen().
        ++place_.line;
        // The instruction set is read before assembleLine runs, so a change the line makes to it
        // applies only to later lines.
        checker_.checkLine(line, state_.instructionSet);
        assembleLine(state_, line, output_, pc_, nullptr, 0, &checker_);
    }
    void setInstructionSet(InstructionSet set) { state_.instructionSet = set; }
    // "line:check" of every finding.
    std::vector<std::string> seen() const {
        std::vector<std::string> all;
        for (const Finding& finding : findings_.all())
            all.push_back(std::to_string(finding.line) + ":" + finding.check);
        return all;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const Finding& finding : findings_.all()) all.push_back(finding.text);
        return all;
    }

private:
    EnabledChecks checks_;
    FindingList findings_;
    AssemblyState state_;
    OutputFile output_;
    SourcePlace place_;
    // checker_ keeps references to checks_ and findings_. Because it is declared after them, they
    // are built first.
    StatementChecker checker_{checks_, findings_};
    // Location counter for the assembled lines.
    std::uint32_t pc_ = 0x80000400;
};

// The source text of a mnemonic is the stored name without its last character.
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
        // A row is run only when looking up its own name at column 8 finds that same row;
        // otherwise the line would be checked as another row.
        const auto found = lookupOpcode(text, 8);
        if (!found || found->index != i) continue;
        lines.run(text);
        ++line;
        // line counts only the rows that were run, so it matches the checker's numbering.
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
        // jr and jalr are counted by name, in addition to rows flagged PC-relative or jump target.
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

// The rows that RSP mode finds under their own name and takes.
std::vector<std::size_t> rowsTakenOnRsp() {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < OPCODES.size(); ++i) {
        const auto found = lookupOpcode(mnemonicOf(OPCODES[i]), 0, InstructionSet::Rsp);
        // Rows found under another index, or marked notOnRsp, are left out.
        if (found && found->index == i && !found->notOnRsp) rows.push_back(i);
    }
    return rows;
}

TEST(LintStatementChecks, ExtensionReportsEveryRspRowAndTheOtherExtensionWordsRspModeTakes) {
    CheckedLines lines(true);
    std::vector<std::string> expected;
    std::size_t line = 0;
    std::size_t rspRows = 0;
    for (const std::size_t i : rowsTakenOnRsp()) {
        // 'cpu' is among the rows and switches back.
        lines.setInstructionSet(InstructionSet::Rsp);
        lines.run("        " + mnemonicOf(OPCODES[i]));
        ++line;
        // Extension findings are expected from the row's flag. OPF_RSP rows are counted to show
        // that every RSP row was run.
        if (OPCODES[i].flags & OPF_EXTENSION) expected.push_back(std::to_string(line) + ":extension");
        if (OPCODES[i].flags & OPF_RSP) ++rspRows;
    }
    std::vector<std::string> reported;
    for (const std::string& finding : lines.seen())
        if (finding.ends_with(":extension")) reported.push_back(finding);
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(rspRows, RSP_TABLE.size());
    // Besides the RSP's rows: b, bal, align, float, double, rsp and cpu.
    EXPECT_EQ(expected.size(), RSP_TABLE.size() + 7);
}

TEST(LintStatementChecks, EveryBranchAndJumpOfRspModeOpensADelaySlot) {
    std::size_t transfers = 0;
    for (const std::size_t i : rowsTakenOnRsp()) {
        const OpcodeEntry& entry = OPCODES[i];
        const std::string name = mnemonicOf(entry);
        const bool transfer = (entry.flags & (OPF_PC_RELATIVE | OPF_JUMP_TARGET)) != 0 ||
                              name == "jr" || name == "jalr";
        if (!transfer) continue;
        ++transfers;
        CheckedLines lines(false);
        lines.setInstructionSet(InstructionSet::Rsp);
        lines.run("        " + name);
        lines.run("        j $80000400");
        lines.run("        vnop");
        lines.run("        " + name);
        lines.run("next    vadd v1, v2, v3");
        // A vnop runs twice as harmlessly as a nop.
        lines.run("        " + name);
        lines.run("spare   vnop");
        EXPECT_EQ(lines.seen(), (std::vector<std::string>{"2:delay-slot", "5:delay-slot-label"}))
            << name;
    }
    // j, jal, jr, jalr, beq, bne, bgez, bgtz, blez, bltz, bgezal, bltzal,
    // beqz, bnez, b and bal.
    EXPECT_EQ(transfers, 16u);
}

TEST(LintStatementChecks, RegisterKindWarnsOnlyOnV0AndV1BesideAVectorOperand) {
    struct Case {
        std::string line;
        bool warns;
    };
    // v0 or v1, in either case, as the general register of mfc2, mtc2, cfc2 or ctc2 gives a
    // warning. v0 as a vector operand, as a load's base, or in ordinary CPU instructions gives
    // none.
    const std::vector<Case> cases{
        {"        mfc2 v0, v3[4]", true},
        {"        mtc2 V1, v2[0]", true},
        {"        cfc2 v0, vcc", true},
        {"        ctc2 v1, 1", true},
        {"        mfc2 r2, v3[4]", false},
        {"        mtc2 t0, v0[2]", false},
        {"        addu v0, v0, v1", false},
        {"        lqv v1[0], 0(v0)", false},
        {"        sw v1, 0(v0)", false},
        {"        mfc0 v0, sp_status", false},
        {"        vadd v0, v1, v1[0]", false},
    };
    for (const Case& c : cases) {
        CheckedLines lines(false);
        lines.setInstructionSet(InstructionSet::Rsp);
        lines.run(c.line);
        const auto expected =
            c.warns ? std::vector<std::string>{"1:register-kind"} : std::vector<std::string>{};
        EXPECT_EQ(lines.seen(), expected) << c.line;
    }
    // The message names v1 as a general register with its number r3 and suggests writing r3.
    CheckedLines lines(false);
    lines.setInstructionSet(InstructionSet::Rsp);
    lines.run("        mtc2 v1, v2[0]");
    ASSERT_EQ(lines.texts().size(), 1u);
    EXPECT_NE(lines.texts()[0].find("general register v1 (r3)"), std::string::npos);
    EXPECT_NE(lines.texts()[0].find("write r3"), std::string::npos);
}

TEST(LintStatementChecks, ColumnLabelKnowsTheWordsOfTheLinesInstructionSet) {
    struct Case {
        InstructionSet set;
        std::string line;
        bool warns;
    };
    // A word in column 0 gives a warning when the line's instruction set knows it as an
    // instruction: vadd does in RSP mode but not in CPU mode. A colon marks the word as a label
    // and silences the warning.
    const std::vector<Case> cases{
        {InstructionSet::Rsp, "vadd v1, v2, v3", true},
        {InstructionSet::Cpu, "vadd v1, v2, v3", false},
        {InstructionSet::Rsp, "mfc0 t0, sp_status", true},
        {InstructionSet::Rsp, "vadd: nop", false},
    };
    for (const Case& c : cases) {
        CheckedLines lines(false);
        lines.setInstructionSet(c.set);
        lines.run(c.line);
        const auto expected =
            c.warns ? std::vector<std::string>{"1:column-label"} : std::vector<std::string>{};
        EXPECT_EQ(lines.seen(), expected) << c.line;
    }
}

// vortel's errors in the linter's words, for lines of either instruction set.
TEST(LintVortelMessages, NameTheOperandAsTheLinesInstructionSetReadsIt) {
    struct Case {
        InstructionSet set;
        DiagnosticCode code;
        std::string line;
        std::string said;  // a part of the message
    };
    // Each case checks that a fragment appears. The same code is worded differently per
    // instruction set, as addu v5 shows in RSP and CPU mode.
    const std::vector<Case> cases{
        // Operands read as words of their own are never the undefined symbol.
        {InstructionSet::Rsp, DIAG_SYMBOL_NOT_DEFINED, "        lqv v2[0], foo(t0)", "symbol 'foo' is"},
        {InstructionSet::Rsp, DIAG_SYMBOL_NOT_DEFINED, "        ctc2 t0, vcc+foo", "symbol 'vcc' is"},
        {InstructionSet::Cpu, DIAG_SYMBOL_NOT_DEFINED, "        lwc1 f0, foo(t0)", "symbol 'foo' is"},
        {InstructionSet::Cpu, DIAG_SYMBOL_NOT_DEFINED, "x       equ foo+1", "symbol 'foo' is"},
        // A vector register where a general register or a value stands.
        {InstructionSet::Rsp, DIAG_SYMBOL_NOT_DEFINED, "        addu v5, t0, t1",
         "operand 1 of 'addu' takes a general register"},
        {InstructionSet::Rsp, DIAG_SYMBOL_NOT_DEFINED, "        LQV v1[0], 16(v2)",
         "the base of 'lqv' takes a general register"},
        {InstructionSet::Rsp, DIAG_SYMBOL_NOT_DEFINED, "        addiu t0, t0, v07",
         "define v07 as a label"},
        {InstructionSet::Cpu, DIAG_SYMBOL_NOT_DEFINED, "        addu v5, t0, t1",
         "symbol 'v5' is not defined; define it"},
        {InstructionSet::Rsp, DIAG_VECTOR_REGISTER_EXPECTED, "        vadd v1, t0, v2",
         "'t0' is a general register, and operand 2 of 'vadd' takes a vector register"},
        {InstructionSet::Rsp, DIAG_VECTOR_REGISTER_EXPECTED, "        mtc2 t0, foo[2]",
         "'foo' is not one, and operand 2 of 'mtc2'"},
        {InstructionSet::Rsp, DIAG_VECTOR_REGISTER_EXPECTED, "        lqv t0, 0(t1)",
         "operand 1 of 'lqv' takes a vector register (v0 to v31); 'lw', 'sw'"},
        {InstructionSet::Rsp, DIAG_VECTOR_REGISTER_EXPECTED, "        mfc2 t0, t1",
         "operand 2 of 'mfc2' takes a vector register (v0 to v31)"},
        {InstructionSet::Rsp, DIAG_NOT_ON_RSP, "        bgezall t0, x", "write 'bgezal'"},
        {InstructionSet::Rsp, DIAG_NOT_ON_RSP, "        dmult t0, t1", "'cpu' switches back"},
        {InstructionSet::Cpu, DIAG_UNKNOWN_INSTRUCTION, "        vmudh v1, v2, v3",
         "unknown instruction 'vmudh': it is the RSP's"},
        {InstructionSet::Rsp, DIAG_UNKNOWN_INSTRUCTION, "        vfrob v1", "unknown instruction 'vfrob'"},
        {InstructionSet::Rsp, DIAG_PARAMETER_EXPECTED, "        sqv v1[0], table",
         "'sqv' has no form without a base register"},
        {InstructionSet::Rsp, DIAG_PARAMETER_EXPECTED, "        sqv v1[0], (t0)", "parameter expected"},
    };
    for (const Case& c : cases) {
        // A fresh state with only the builtins, so names such as foo are undefined.
        AssemblyState state;
        state.symbols.allocate(BUILTIN_SYMBOLS);
        state.symbols.addBuiltinSymbols();
        const std::string text = describeDiagnostic(state, c.code, c.line, c.set);
        EXPECT_NE(text.find(c.said), std::string::npos) << c.line << "\n" << text;
        // Describing a diagnostic must not count an uncertainty.
        EXPECT_EQ(state.uncertaintyCount, 0u) << c.line;
    }
}

}  // namespace
}  // namespace vortel::analysis
