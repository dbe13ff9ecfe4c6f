// Encoding whole statements: words, short forms, counts, branches and jumps,
// the watch hit, uncertain operands, directives and the assignments.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "symbols/assembly_state.h"
#include "assembler/pass_loop.h"
#include "encoder/line_encoder.h"
#include "encoder/opcode_table.h"
#include "platform/output_file.h"

namespace vortel {
namespace {

using Words = std::vector<std::uint32_t>;

class LineEncoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vortel-enc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        outputPath = dir / "out.bin";
        ASSERT_TRUE(OutputFile::createEmpty(outputPath.string()));
        ASSERT_TRUE(output.openExisting(outputPath.string()));
        state.diagnostics.out = &console;
        state.symbols.allocate(BUILTIN_SYMBOLS + 6);
        state.symbols.addBuiltinSymbols();
        define("label", 0x80012345, true);
        define("later", 0x80000500, false);
        define("size", 0, false);
        define("tmp", 0, false);
        define("alias", 0, false);
        define("r", 7, false).kind = SYMBOL_GPR;  // a register alias not yet known
    }
    void TearDown() override {
        output.close();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    SymbolRecord& define(const std::string& name, std::uint32_t value, bool known) {
        SymbolRecord& record = state.symbols[state.symbols.appendLabel(name)];
        record.value = value;
        record.known = known;
        return record;
    }
    SymbolRecord& symbol(const std::string& name) {
        return state.symbols[*state.symbols.findExact(name)];
    }

    // Encodes a statement that starts after the leading blanks.
    DiagnosticCode encode(const std::string& line) {
        std::size_t start = 0;
        while (start < line.size() && line[start] == ' ') ++start;
        return encodeLine(state, pc, line, start, output);
    }
    Words written() {
        output.flushedHandle();
        std::ifstream in(outputPath, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        Words words;
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            std::uint32_t word = 0;
            for (std::size_t j = 0; j < 4; ++j)
                word = word << 8 | static_cast<std::uint8_t>(bytes[i + j]);
            words.push_back(word);
        }
        return words;
    }
    std::uintmax_t writtenBytes() {
        output.flushedHandle();
        return std::filesystem::file_size(outputPath);
    }

    std::ostringstream console;
    AssemblyState state;
    OutputFile output;
    std::uint32_t pc = 0x80000400;
    std::filesystem::path dir;
    std::filesystem::path outputPath;
};

struct WordCase {
    const char* line;
    std::uint32_t word;
};

TEST_F(LineEncoderTest, EncodesInstructionsAndTheirShortForms) {
    const std::vector<WordCase> cases = {
        {"addiu t0, t0, 1", 0x25080001},
        {"add t0, t1", 0x01094020}, {"add t0, t0, t1", 0x01094020}, {"neg t0", 0x00084022},
        {"neg t0, t1", 0x00094022}, {"negu v0", 0x00021023},
        {"lw t0, (sp)", 0x8FA80000}, {"lw t0, 0(sp)", 0x8FA80000}, {"lw t0, 4(sp)", 0x8FA80004},
        {"lw t0, 4 (sp)", 0x8FA80004}, {"lw t0, label", 0x8C082345}, {"LW T0, 4(SP)", 0x8FA80004},
        {"sw t0, -4(sp)", 0xAFA8FFFC}, {"lw t0, label(gp)", 0x8F882345},
        {"sll t0, 4", 0x00084100}, {"sll t0, t1, 4", 0x00094100}, {"sll t0, t1, 33", 0x00094040},
        {"addiu t0, t0, -1", 0x2508FFFF}, {"addiu t0, t0, 0x12345", 0x25082345},
        {"ori t0, 0x8000", 0x35088000},
        {"j 0x80000400", 0x08000100}, {"jal 0x8FFFFFFC", 0x0FFFFFFF}, {"j 0x90000003", 0x08000000},
        {"break", 0x0000000D}, {"break 1", 0x0000004D}, {"syscall", 0x0000000C},
        {"syscall $FFFFF", 0x03FFFFCC}, {"break $100000", 0x0000000D},
        {"eret", 0x42000018}, {"sync", 0x0000000F}, {"nop", 0x00000000},
        {"mfc0 t0, status", 0x40086000}, {"mtc0 k1, epc", 0x409B7000},
        {"jalr t0, ra", 0x0100F809}, {"jr ra", 0x03E00008},
        {"cache 1, 0(t0)", 0xBD010000}, {"cache 33, -1(a0)", 0xBC81FFFF},
        {"lui at, $8000", 0x3C018000}, {"mult a0, a1", 0x00850018}, {"div zero, s8", 0x001E001A},
        {"mfhi r31", 0x0000F810}, {"mtlo R09", 0x01200013},
        {"dsll32 t0, t1, 31", 0x000947FC}, {"dsllv t0, t1, t2", 0x01494014},
    };
    for (const WordCase& c : cases) {
        const std::uint32_t before = pc;
        const std::size_t wordsBefore = written().size();
        ASSERT_EQ(encode(c.line), 0) << c.line;
        EXPECT_EQ(pc, before + 4) << c.line;
        const Words words = written();
        ASSERT_EQ(words.size(), wordsBefore + 1) << c.line;
        EXPECT_EQ(words.back(), c.word) << std::hex << c.line << " gave " << words.back();
    }
}

struct CodeCase {
    const char* line;
    DiagnosticCode code;
};

TEST_F(LineEncoderTest, RejectedStatementsWriteNothingAndKeepTheLocation) {
    const std::vector<CodeCase> cases = {
        {"foo t0", DIAG_UNKNOWN_INSTRUCTION}, {"nop,", DIAG_UNKNOWN_INSTRUCTION},
        {"lw t0, t1", DIAG_WRONG_PARAMETER_TYPE}, {"lw t0", DIAG_PARAMETER_EXPECTED},
        {"slt t0, t1", DIAG_PARAMETER_EXPECTED}, {"add t0", DIAG_PARAMETER_EXPECTED},
        {"lw t0, 4, 5", DIAG_WRONG_PARAMETER_TYPE}, {"jalr t0", DIAG_PARAMETER_EXPECTED},
        {"addi t0, t0, 'a'", DIAG_WRONG_PARAMETER_TYPE}, {"nop 1", DIAG_TOO_MANY_PARAMETERS},
        {"eret 1", DIAG_TOO_MANY_PARAMETERS}, {"break 1, 2", DIAG_TOO_MANY_PARAMETERS},
        {"add t0,, t1", DIAG_PARAMETER_EXPECTED}, {"add t0, t1,", DIAG_PARAMETER_EXPECTED},
        {"add t0 t1", DIAG_COMPLEX_EXPRESSION}, {"lw t0, 4(sp)(sp)", DIAG_INDIRECT_SYNTAX},
        {"lw t0, 4(sp) x", DIAG_COMPLEX_EXPRESSION}, {"jr (ra)", DIAG_WRONG_PARAMETER_TYPE},
        {"mfc0 t0, t1", DIAG_WRONG_PARAMETER_TYPE}, {"mtc0 t0, 12", DIAG_WRONG_PARAMETER_TYPE},
        {"add t0, t1, status", DIAG_WRONG_PARAMETER_TYPE}, {"j t0", DIAG_WRONG_PARAMETER_TYPE},
        {"addiu 5, t0, 1", DIAG_WRONG_PARAMETER_TYPE}, {"addiu t0, t0, sp+1", DIAG_REGISTER_MATH},
        {"lw t0, 'x'(sp)", DIAG_UNEXPECTED_CHARACTERS}, {"jr ra)", DIAG_UNEXPECTED_CHARACTERS},
        {"lui t0, 99999999999", DIAG_VALUE_TOO_BIG},
        // cache has no short forms
        {"cache 1, (t0)", DIAG_PARAMETER_EXPECTED}, {"cache 1, 4", DIAG_PARAMETER_EXPECTED},
    };
    for (const CodeCase& c : cases) {
        const std::uint32_t before = pc;
        EXPECT_EQ(encode(c.line), c.code) << c.line;
        EXPECT_EQ(pc, before) << c.line;
    }
    EXPECT_EQ(writtenBytes(), 0u);
}

TEST_F(LineEncoderTest, BranchOffsetsCountWordsFromTheDelaySlot) {
    const std::vector<WordCase> cases = {
        {"beq t0, t1, 0x80000400", 0x1109FFFF}, {"beq t0, t1, 0x80000404", 0x11090000},
        {"beq t0, t1, 0x80020400", 0x11097FFF}, {"bne t0, t1, $7FFE0404", 0x15098000},
        {"beqz t0, 0x80000408", 0x11000001}, {"bnezl a0, 0x80000400", 0x5480FFFF},
        {"bgezal ra, 0x80000410", 0x07F10003}, {"bltz t0, 0x80000402", 0x05000000},
        {"blez t0, 0x800003FE", 0x1900FFFF},
    };
    for (const WordCase& c : cases) {
        pc = 0x80000400;
        ASSERT_EQ(encode(c.line), 0) << c.line;
        EXPECT_EQ(written().back(), c.word) << std::hex << c.line << " gave " << written().back();
    }
    // The location counter wraps like every address.
    pc = 0xFFFFFFFC;
    ASSERT_EQ(encode("b 0"), 0);
    EXPECT_EQ(written().back(), 0x10000000u);
    ASSERT_EQ(encode("beqz t0, 0"), 0);
    EXPECT_EQ(written().back(), 0x11000000u);
}

TEST_F(LineEncoderTest, BranchesOutOfRangeWarnAndWriteNothing) {
    for (const char* line : {"beq t0, t1, 0x80020404", "beq t0, t1, $7FFE0400", "bgez t0, 0",
                             "bnez t0, $400"}) {
        pc = 0x80000400;
        EXPECT_EQ(encode(line), DIAG_BRANCH_OUT_OF_RANGE) << line;
        EXPECT_EQ(pc, 0x80000400u) << line;
    }
    EXPECT_EQ(writtenBytes(), 0u);
}

TEST_F(LineEncoderTest, UncertainInstructionsKeepTheirPlaceButWriteNothing) {
    EXPECT_EQ(encode("beq t0, t1, later"), 0);
    EXPECT_EQ(pc, 0x80000404u);
    EXPECT_EQ(encode("lw t0, later+4(sp)"), 0);
    EXPECT_EQ(pc, 0x80000408u);
    EXPECT_EQ(writtenBytes(), 0u);
    EXPECT_EQ(state.uncertaintyCount, 2u);
    EXPECT_FALSE(state.allKnown);
    // Errors found before the operand that is not known still stop the line.
    EXPECT_EQ(encode("beq t0, later, nosuch"), DIAG_SYMBOL_NOT_DEFINED);
    EXPECT_EQ(pc, 0x80000408u);
    // Even a wrong type waits for the pass in which everything is known.
    EXPECT_EQ(encode("jr later"), 0);
    EXPECT_EQ(pc, 0x8000040Cu);
}

TEST_F(LineEncoderTest, TheWatchAddressIsReportedAfterTheStatement) {
    state.watchEnabled = true;
    state.watchAddress = 0x80000404;
    EXPECT_EQ(encode("nop"), 0);
    EXPECT_EQ(encode("addiu t0, t0, 1"), DIAG_WATCH_HIT);
    EXPECT_EQ(written(), (Words{0, 0x25080001}));
    EXPECT_EQ(pc, 0x80000408u);

    pc = 0x80000404;
    EXPECT_EQ(encode("nop 1"), DIAG_TOO_MANY_PARAMETERS);
    EXPECT_EQ(encode("beq t0, t1, later"), 0) << "no hit while the word waits";
    pc = 0x80000404;
    EXPECT_EQ(encode("dw 5"), DIAG_WATCH_HIT) << "directives report it too";
    pc = 0x80000404;
    EXPECT_EQ(encode("equ 5"), DIAG_EQU_WITHOUT_LABEL) << "assignments never check it";
}

TEST_F(LineEncoderTest, DirectivesGetTheOperandsAndTheCertainFlag) {
    EXPECT_EQ(encode("DW $12345678, 1"), 0);
    EXPECT_EQ(written(), (Words{0x12345678, 1}));
    EXPECT_EQ(pc, 0x80000408u);
    EXPECT_EQ(encode("dcb 4"), DIAG_PARAMETER_EXPECTED);
    EXPECT_EQ(encode("objend 1"), DIAG_TOO_MANY_PARAMETERS);
    EXPECT_EQ(encode("db"), DIAG_PARAMETER_EXPECTED);  // the handler's own check
    // An uncertain count leaves the location alone and makes it unknown.
    EXPECT_EQ(encode("dcb later, 0"), 0);
    EXPECT_FALSE(state.pcKnown);
    EXPECT_EQ(pc, 0x80000408u);
}

TEST_F(LineEncoderTest, ListDirectivesTakeAtMostSixtyThreeItems) {
    std::string line = "db 0";
    for (int i = 1; i < 63; ++i) line += ", " + std::to_string(i);
    EXPECT_EQ(encode(line), 0);
    EXPECT_EQ(writtenBytes(), 63u);
    EXPECT_EQ(pc, 0x80000400u + 63);
    EXPECT_EQ(encode(line + ", 63"), DIAG_TOO_MANY_PARAMETERS);
    EXPECT_EQ(encode("sync 1"), DIAG_TOO_MANY_PARAMETERS);
    EXPECT_EQ(writtenBytes(), 63u);
    EXPECT_EQ(pc, 0x80000400u + 63);
}

TEST_F(LineEncoderTest, EquDefinesExportedConstants) {
    EXPECT_EQ(assembleLine(state, "size equ 5", output, pc), 0);
    EXPECT_EQ(symbol("size").value, 5u);
    EXPECT_TRUE(symbol("size").known);
    EXPECT_TRUE(symbol("size").exported);
    EXPECT_EQ(symbol("size").kind, SYMBOL_VALUE);

    EXPECT_EQ(assembleLine(state, "SIZE: EQU label+1", output, pc), 0);
    EXPECT_EQ(symbol("size").value, 0x80012346u);

    EXPECT_EQ(assembleLine(state, "size equ later", output, pc), 0);
    EXPECT_EQ(symbol("size").value, 0x80000500u);
    EXPECT_FALSE(symbol("size").known);

    EXPECT_EQ(assembleLine(state, "tmp equne 7", output, pc), 0);
    EXPECT_EQ(symbol("tmp").value, 7u);
    EXPECT_TRUE(symbol("tmp").known);
    EXPECT_FALSE(symbol("tmp").exported);
    EXPECT_EQ(pc, 0x80000400u);
    EXPECT_EQ(writtenBytes(), 0u);
}

TEST_F(LineEncoderTest, EqurMakesRegisterAliases) {
    ASSERT_EQ(assembleLine(state, "tmp equr t0", output, pc), 0);
    EXPECT_EQ(symbol("tmp").kind, SYMBOL_GPR);
    EXPECT_EQ(symbol("tmp").value, 8u);
    EXPECT_FALSE(symbol("tmp").exported);
    ASSERT_EQ(assembleLine(state, "alias equr status", output, pc), 0);
    EXPECT_EQ(symbol("alias").kind, SYMBOL_COP0);
    ASSERT_EQ(encode("add tmp, tmp, tmp"), 0);
    ASSERT_EQ(encode("mfc0 tmp, alias"), 0);
    EXPECT_EQ(written(), (Words{0x01084020, 0x40086000}));
}

TEST_F(LineEncoderTest, AssignmentFailures) {
    const std::vector<CodeCase> cases = {
        {"size equ t0", DIAG_WRONG_PARAMETER_TYPE}, {"size equne (sp)", DIAG_WRONG_PARAMETER_TYPE},
        {"size equ 'a'", DIAG_WRONG_PARAMETER_TYPE}, {"size equr 5", DIAG_WRONG_PARAMETER_TYPE},
        {"size equr (sp)", DIAG_WRONG_PARAMETER_TYPE}, {"size equ", DIAG_PARAMETER_EXPECTED},
        {"size equr", DIAG_PARAMETER_EXPECTED}, {"size equ 1, 2", DIAG_TOO_MANY_PARAMETERS},
        {"size equ nosuch", DIAG_SYMBOL_NOT_DEFINED},
        // "equ" checks the type even while the value is not known
        {"size equ r", DIAG_WRONG_PARAMETER_TYPE},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(assembleLine(state, c.line, output, pc), c.code) << c.line;
    // Without a label nothing changes.
    const SymbolRecord before = symbol("size");
    EXPECT_EQ(encode(" equ 5"), DIAG_EQU_WITHOUT_LABEL);
    EXPECT_EQ(encode("  EQUNE 5"), DIAG_EQU_WITHOUT_LABEL);
    EXPECT_EQ(symbol("size").value, before.value);
}

TEST_F(LineEncoderTest, EqurWithAnUnknownOperandTakesItsTypeUnchecked) {
    EXPECT_EQ(assembleLine(state, "tmp equr later", output, pc), 0);
    EXPECT_EQ(symbol("tmp").kind, SYMBOL_VALUE);
    EXPECT_FALSE(symbol("tmp").known);
    EXPECT_EQ(assembleLine(state, "alias equr r", output, pc), 0);
    EXPECT_EQ(symbol("alias").kind, SYMBOL_GPR);
    EXPECT_EQ(symbol("alias").value, 7u);
    EXPECT_FALSE(symbol("alias").known);
}

}  // namespace
}  // namespace vortel
