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

// Each test starts with an empty output file in its own temporary directory, a location counter at
// 0x80000400, and the built-in symbols plus eight of its own, some known and some not.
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
        // Room for the eight symbols defined below.
        state.symbols.allocate(BUILTIN_SYMBOLS + 8);
        state.symbols.addBuiltinSymbols();
        // Known, so its low half 0x2345 shows up in words such as "lw t0, label" (0x8C082345).
        define("label", 0x80012345, true);
        // Not known, so operands that use it are uncertain, as in a pass before everything is
        // resolved.
        define("later", 0x80000500, false);
        define("size", 0, false);
        define("tmp", 0, false);
        define("alias", 0, false);
        // The kind is set through the returned record, which makes r a general-register alias
        // whose value 7 is not yet known.
        define("r", 7, false).kind = SYMBOL_GPR;  // a register alias not yet known
        define("hi", 5, true);           // the name of a half operator, as a plain constant
        // Its value is 0x80000444, so "lw t0, f1" gives offset 0x0444.
        define("f1", 0x80000444, true);  // the name of an FPU register, as a label
    }
    void TearDown() override {
        // Closed before the directory is removed, so no handle points into it.
        output.close();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Appends the name and sets its value and whether it is known; the record is returned so a
    // test can also set its kind.
    SymbolRecord& define(const std::string& name, std::uint32_t value, bool known) {
        SymbolRecord& record = state.symbols[state.symbols.appendLabel(name)];
        record.value = value;
        record.known = known;
        return record;
    }
    SymbolRecord& symbol(const std::string& name) {
        // Dereferences the result of findExact without a check, so the name must already exist.
        return state.symbols[*state.symbols.findExact(name)];
    }

    // Encodes a statement that starts after the leading blanks.
    DiagnosticCode encode(const std::string& line) {
        // The statement begins after any leading blanks; a line that starts with a blank therefore
        // has no label, as in " equ 5".
        std::size_t start = 0;
        while (start < line.size() && line[start] == ' ') ++start;
        return encodeLine(state, pc, line, start, output);
    }
    Words written() {
        // Flushed first, so the file holds everything written so far.
        output.flushedHandle();
        std::ifstream in(outputPath, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        Words words;
        // Reads big-endian words; a trailing partial word is left out.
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
    // Shared by every encode call in a test; encodeLine advances it by the statement's size.
    std::uint32_t pc = 0x80000400;
    std::filesystem::path dir;
    std::filesystem::path outputPath;
};

// A statement and the one word it must produce.
struct WordCase {
    const char* line;
    std::uint32_t word;
};

TEST_F(LineEncoderTest, EncodesInstructionsAndTheirShortForms) {
    // Each line must add exactly one word, and fields are masked: "sll t0, t1, 33" keeps 33 & 31 =
    // 1 (0x00094040), "addiu t0, t0, 0x12345" keeps 0x2345, "break $100000" keeps none of its
    // 20-bit code, "cache 33" keeps op 1, and "j 0x90000003" keeps bits 27..2, which are all zero.
    // $ starts a hex number: "syscall $FFFFF" puts 0xFFFFF at bit 6, giving 0x03FFFFC0 plus the
    // function 0x0C.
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
        // Counted beforehand because the file grows across cases, so exactly one new word is
        // checked.
        const std::size_t wordsBefore = written().size();
        ASSERT_EQ(encode(c.line), 0) << c.line;
        EXPECT_EQ(pc, before + 4) << c.line;
        const Words words = written();
        ASSERT_EQ(words.size(), wordsBefore + 1) << c.line;
        EXPECT_EQ(words.back(), c.word) << std::hex << c.line << " gave " << words.back();
    }
}

// A statement and the diagnostic it must return.
struct CodeCase {
    const char* line;
    DiagnosticCode code;
};

TEST_F(LineEncoderTest, RejectedStatementsWriteNothingAndKeepTheLocation) {
    // Unknown mnemonics, absent, extra and wrong-typed operands, bad syntax, and a value wider
    // than 32 bits; each line must return its code and leave both pc and the file untouched.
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
    // Not one byte was written for all these lines together.
    EXPECT_EQ(writtenBytes(), 0u);
}

TEST_F(LineEncoderTest, BranchOffsetsCountWordsFromTheDelaySlot) {
    // The offset is (target - (pc + 4)) / 4 in 16 bits: 0x80000400 from pc 0x80000400 gives -1,
    // written as 0xFFFF, and 0x80020400 gives 0x1FFFC / 4 = 0x7FFF. The unaligned targets agree
    // with division toward zero: 0x80000402 gives -2 / 4 = 0, and 0x800003FE gives -6 / 4 = -1.
    const std::vector<WordCase> cases = {
        {"beq t0, t1, 0x80000400", 0x1109FFFF}, {"beq t0, t1, 0x80000404", 0x11090000},
        {"beq t0, t1, 0x80020400", 0x11097FFF}, {"bne t0, t1, $7FFE0404", 0x15098000},
        {"beqz t0, 0x80000408", 0x11000001}, {"bnezl a0, 0x80000400", 0x5480FFFF},
        {"bgezal ra, 0x80000410", 0x07F10003}, {"bltz t0, 0x80000402", 0x05000000},
        {"blez t0, 0x800003FE", 0x1900FFFF},
    };
    for (const WordCase& c : cases) {
        // Reset for each case because the offset depends on the branch's own address.
        pc = 0x80000400;
        ASSERT_EQ(encode(c.line), 0) << c.line;
        EXPECT_EQ(written().back(), c.word) << std::hex << c.line << " gave " << written().back();
    }
    // The location counter wraps like every address.
    pc = 0xFFFFFFFC;
    // Branching from 0xFFFFFFFC, the delay slot wraps to 0, so target 0 is offset 0.
    ASSERT_EQ(encode("b 0"), 0);
    EXPECT_EQ(written().back(), 0x10000000u);
    pc = 0xFFFFFFFC;
    ASSERT_EQ(encode("beqz t0, 0"), 0);
    EXPECT_EQ(written().back(), 0x11000000u);
}

TEST_F(LineEncoderTest, BranchesOutOfRangeWarnAndWriteNothing) {
    // These targets lie one past each end of the range: 0x80020404 is 0x8000 words ahead and
    // $7FFE0400 is -0x8001; 0 and $400 are far outside it.
    for (const char* line : {"beq t0, t1, 0x80020404", "beq t0, t1, $7FFE0400", "bgez t0, 0",
                             "bnez t0, $400"}) {
        pc = 0x80000400;
        EXPECT_EQ(encode(line), DIAG_BRANCH_OUT_OF_RANGE) << line;
        EXPECT_EQ(pc, 0x80000400u) << line;
    }
    EXPECT_EQ(writtenBytes(), 0u);
}

TEST_F(LineEncoderTest, UncertainInstructionsKeepTheirPlaceButWriteNothing) {
    // later is not known, so the branch still takes its four bytes and the addresses after it stay
    // put, but no word is written.
    EXPECT_EQ(encode("beq t0, t1, later"), 0);
    EXPECT_EQ(pc, 0x80000404u);
    EXPECT_EQ(encode("lw t0, later+4(sp)"), 0);
    EXPECT_EQ(pc, 0x80000408u);
    EXPECT_EQ(writtenBytes(), 0u);
    // Each uncertain instruction is counted and clears allKnown, so another pass is needed.
    EXPECT_EQ(state.uncertaintyCount, 2u);
    EXPECT_FALSE(state.allKnown);
    // Errors found before the operand that is not known still stop the line.
    EXPECT_EQ(encode("beq t0, later, nosuch"), DIAG_SYMBOL_NOT_DEFINED);
    // The undefined name is an error even beside an operand that is merely unknown, and the failed
    // line does not move pc.
    EXPECT_EQ(pc, 0x80000408u);
    // Even a wrong type waits for the pass in which everything is known.
    EXPECT_EQ(encode("jr later"), 0);
    // "jr later" would have the wrong type once later turned out to be a number, but while later
    // is unknown the line is accepted and takes its four bytes.
    EXPECT_EQ(pc, 0x8000040Cu);
}

TEST_F(LineEncoderTest, TheWatchAddressIsReportedAfterTheStatement) {
    // The watch is compared with the address at which a statement starts.
    state.watchEnabled = true;
    state.watchAddress = 0x80000404;
    EXPECT_EQ(encode("nop"), 0);
    // The addiu starts at the watched 0x80000404; the hit is returned after its word has been
    // written, as the file check below shows.
    EXPECT_EQ(encode("addiu t0, t0, 1"), DIAG_WATCH_HIT);
    EXPECT_EQ(written(), (Words{0, 0x25080001}));
    EXPECT_EQ(pc, 0x80000408u);

    pc = 0x80000404;
    // A statement that fails returns its own code instead of the hit.
    EXPECT_EQ(encode("nop 1"), DIAG_TOO_MANY_PARAMETERS);
    EXPECT_EQ(encode("beq t0, t1, later"), 0) << "no hit while the word waits";
    pc = 0x80000404;
    EXPECT_EQ(encode("dw 5"), DIAG_WATCH_HIT) << "directives report it too";
    pc = 0x80000404;
    // Back at the watched address, equ fails for lack of a label and returns that code, not the
    // hit.
    EXPECT_EQ(encode("equ 5"), DIAG_EQU_WITHOUT_LABEL) << "assignments never check it";
}

TEST_F(LineEncoderTest, DirectivesGetTheOperandsAndTheCertainFlag) {
    // Mnemonics are matched without regard to case, and dw writes one word per item.
    EXPECT_EQ(encode("DW $12345678, 1"), 0);
    EXPECT_EQ(written(), (Words{0x12345678, 1}));
    EXPECT_EQ(pc, 0x80000408u);
    // dcb needs a second operand, and objend takes none.
    EXPECT_EQ(encode("dcb 4"), DIAG_PARAMETER_EXPECTED);
    EXPECT_EQ(encode("objend 1"), DIAG_TOO_MANY_PARAMETERS);
    EXPECT_EQ(encode("db"), DIAG_PARAMETER_EXPECTED);  // the handler's own check
    // An uncertain count leaves the location alone and makes it unknown.
    EXPECT_EQ(encode("dcb later, 0"), 0);
    // With the count not yet known the size is unknown, so pcKnown is cleared instead of guessing
    // a location.
    EXPECT_FALSE(state.pcKnown);
    EXPECT_EQ(pc, 0x80000408u);
}

TEST_F(LineEncoderTest, ListDirectivesTakeAtMostSixtyThreeItems) {
    // 63 items, 0 through 62, one byte each.
    std::string line = "db 0";
    for (int i = 1; i < 63; ++i) line += ", " + std::to_string(i);
    EXPECT_EQ(encode(line), 0);
    EXPECT_EQ(writtenBytes(), 63u);
    EXPECT_EQ(pc, 0x80000400u + 63);
    // A 64th item is refused, and nothing of that line is written.
    EXPECT_EQ(encode(line + ", 63"), DIAG_TOO_MANY_PARAMETERS);
    // This line is refused too; neither it nor the line before changed the file or pc.
    EXPECT_EQ(encode("sync 1"), DIAG_TOO_MANY_PARAMETERS);
    EXPECT_EQ(writtenBytes(), 63u);
    EXPECT_EQ(pc, 0x80000400u + 63);
}

TEST_F(LineEncoderTest, EquDefinesExportedConstants) {
    // assembleLine reads the label as well, and equ takes the name it defines from that label.
    EXPECT_EQ(assembleLine(state, "size equ 5", output, pc), 0);
    EXPECT_EQ(symbol("size").value, 5u);
    EXPECT_TRUE(symbol("size").known);
    EXPECT_TRUE(symbol("size").exported);
    EXPECT_EQ(symbol("size").kind, SYMBOL_VALUE);

    // Labels are matched without regard to case and may end in a colon; size now holds label + 1 =
    // 0x80012346.
    EXPECT_EQ(assembleLine(state, "SIZE: EQU label+1", output, pc), 0);
    EXPECT_EQ(symbol("size").value, 0x80012346u);

    // An unknown operand still passes on its value, 0x80000500, but the symbol becomes unknown.
    EXPECT_EQ(assembleLine(state, "size equ later", output, pc), 0);
    EXPECT_EQ(symbol("size").value, 0x80000500u);
    EXPECT_FALSE(symbol("size").known);

    // equne defines a constant that is not exported; none of these assignments moves pc or writes
    // bytes.
    EXPECT_EQ(assembleLine(state, "tmp equne 7", output, pc), 0);
    EXPECT_EQ(symbol("tmp").value, 7u);
    EXPECT_TRUE(symbol("tmp").known);
    EXPECT_FALSE(symbol("tmp").exported);
    EXPECT_EQ(pc, 0x80000400u);
    EXPECT_EQ(writtenBytes(), 0u);
}

TEST_F(LineEncoderTest, EqurMakesRegisterAliases) {
    // t0 is register 8; the alias takes the kind of its operand.
    ASSERT_EQ(assembleLine(state, "tmp equr t0", output, pc), 0);
    EXPECT_EQ(symbol("tmp").kind, SYMBOL_GPR);
    EXPECT_EQ(symbol("tmp").value, 8u);
    EXPECT_FALSE(symbol("tmp").exported);
    ASSERT_EQ(assembleLine(state, "alias equr status", output, pc), 0);
    EXPECT_EQ(symbol("alias").kind, SYMBOL_COP0);
    // tmp stands for t0 in every slot: "add t0, t0, t0" is 0x01084020 and "mfc0 t0, status" is
    // 0x40086000.
    ASSERT_EQ(encode("add tmp, tmp, tmp"), 0);
    ASSERT_EQ(encode("mfc0 tmp, alias"), 0);
    EXPECT_EQ(written(), (Words{0x01084020, 0x40086000}));
}

TEST_F(LineEncoderTest, AssignmentFailures) {
    // equ and equne want a number, so registers, indirect operands and characters are refused, and
    // equr refuses anything but a register.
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
    // Copied before these lines to show that they leave the value alone; the leading blank leaves
    // each statement without a label.
    EXPECT_EQ(encode(" equ 5"), DIAG_EQU_WITHOUT_LABEL);
    EXPECT_EQ(encode("  EQUNE 5"), DIAG_EQU_WITHOUT_LABEL);
    EXPECT_EQ(symbol("size").value, before.value);
}

TEST_F(LineEncoderTest, EqurWithAnUnknownOperandTakesItsTypeUnchecked) {
    // With its operand unknown, equr cannot check that it is a register; tmp gets the plain value
    // kind and stays unknown.
    EXPECT_EQ(assembleLine(state, "tmp equr later", output, pc), 0);
    EXPECT_EQ(symbol("tmp").kind, SYMBOL_VALUE);
    EXPECT_FALSE(symbol("tmp").known);
    // r is a general-register alias with an unknown value, so alias takes its kind, its value 7
    // and its unknown state.
    EXPECT_EQ(assembleLine(state, "alias equr r", output, pc), 0);
    EXPECT_EQ(symbol("alias").kind, SYMBOL_GPR);
    EXPECT_EQ(symbol("alias").value, 7u);
    EXPECT_FALSE(symbol("alias").known);
}


// Words beyond the base language.

TEST_F(LineEncoderTest, ExtensionInstructionsAndTheirOperandSlots) {
    // Each line is one word at 0x80000400. %hi($12348000) is 0x1235, because the low half 0x8000
    // is negative once sign-extended and %hi adds one to make up for it; %hi(-1) is 0xFFFF + 1,
    // which is 0 in 16 bits; %lo($FFFF) is -1, so adding 1 gives 0. "8%hi(sp)" is 8 modulo the
    // constant hi, 5, giving offset 3, and "teq ... 1024" keeps 1024 & 1023 = 0.
    const std::vector<WordCase> cases = {
        // The FPU register wins in an FPU slot; the label f1 is used everywhere else.
        {"add.s f1, f1, f1", 0x46010840}, {"lw t0, f1", 0x8C080444}, {"ADD.S F1, f2", 0x46020840},
        {"mfc1 t0, f31", 0x4408F800}, {"mtc1 zero, f0", 0x44800000},
        {"ctc1 t1, fcsr", 0x44C9F800}, {"cfc1 t1, FIR", 0x44490000}, {"cfc1 t1, fcr0", 0x44490000},
        {"cfc1 t1, fcr31", 0x4449F800}, {"cfc1 t1, 31", 0x4449F800}, {"cfc1 t1, 30+1", 0x4449F800},
        {"lwc1 f4, 8(sp)", 0xC7A40008}, {"l.s f4, (sp)", 0xC7A40000}, {"swc1 f0, label", 0xE4002345},
        {"c.ngt.d f30, f31", 0x463FF03F}, {"neg.d f2, f4", 0x46202087},
        {"teq t0, t1", 0x01090034}, {"teq t0, t1, 1023", 0x0109FFF4},
        {"teq t0, t1, 1024", 0x01090034},  // the code is masked like every other field
        {"tltiu a0, $8000", 0x048B8000}, {"tlbp", 0x42000008}, {"dmtc0 t0, status", 0x40A86000},
        {"b 0x80000400", 0x1000FFFF}, {"bal 0x80000408", 0x04110001},
        {"bc1fl 0x80000404", 0x45020000},
        // %hi is carry-adjusted and %lo sign-extended; after a term '%' is the remainder.
        {"lui t0, %hi($12348000)", 0x3C081235}, {"lw t1, %lo($12348000)(t0)", 0x8D098000},
        {"lui t0, %HI(label)", 0x3C088001}, {"addiu t0, t0, %lo(label)", 0x25082345},
        {"lw t0, 8%hi(sp)", 0x8FA80003}, {"addiu t0, t0, -%lo(1)", 0x2508FFFF},
        {"addiu t0, t0, (%lo($FFFF)+1)", 0x25080000}, {"lui t0, %hi(-1)", 0x3C080000},
    };
    for (const WordCase& c : cases) {
        // Reset so that branches and jumps are measured from the same address in every case.
        pc = 0x80000400;
        const std::size_t wordsBefore = written().size();
        ASSERT_EQ(encode(c.line), 0) << c.line;
        EXPECT_EQ(pc, 0x80000404u) << c.line;
        const Words words = written();
        ASSERT_EQ(words.size(), wordsBefore + 1) << c.line;
        EXPECT_EQ(words.back(), c.word) << std::hex << c.line << " gave " << words.back();
    }
}

TEST_F(LineEncoderTest, ExtensionErrorsWriteNothingAndKeepTheLocation) {
    // "$31" is hex, 49, and so out of range, like 32; f32 and f01 are not taken as FPU registers.
    // align wants a power of two: 2, 4 and $10000 pass elsewhere in this file, while 0, 1, 3 and
    // $20000 fail here.
    const std::vector<CodeCase> cases = {
        {"add.s f1, f2, $f3", DIAG_FPU_REGISTER_EXPECTED}, {"add.s f1, f2, 3", DIAG_FPU_REGISTER_EXPECTED},
        {"mtc1 t0, f32", DIAG_FPU_REGISTER_EXPECTED}, {"mtc1 t0, f01", DIAG_FPU_REGISTER_EXPECTED},
        {"add.s f1, f2, f3+1", DIAG_FPU_REGISTER_EXPECTED}, {"lwc1 t0, 0(sp)", DIAG_FPU_REGISTER_EXPECTED},
        {"lwc1 (sp)", DIAG_FPU_REGISTER_EXPECTED}, {"sqrt.s f1, label", DIAG_FPU_REGISTER_EXPECTED},
        {"mtc1 f0, f1", DIAG_SYMBOL_NOT_DEFINED},  // f0 is no symbol in a general register slot
        {"add.s f1, f2, f3, f4", DIAG_TOO_MANY_PARAMETERS}, {"sqrt.s f1", DIAG_PARAMETER_EXPECTED},
        {"c.eq.s f1", DIAG_PARAMETER_EXPECTED}, {"add.s f1 f2", DIAG_UNEXPECTED_CHARACTERS},
        {"ctc1 t0, $31", DIAG_FPU_CONTROL_RANGE}, {"ctc1 t0, 32", DIAG_FPU_CONTROL_RANGE},
        {"cfc1 t0, -1", DIAG_FPU_CONTROL_RANGE}, {"cfc1 t0, t1", DIAG_WRONG_PARAMETER_TYPE},
        {"cfc1 t0, fcsr1", DIAG_SYMBOL_NOT_DEFINED},
        {"teq t0", DIAG_PARAMETER_EXPECTED}, {"tlbwi 1", DIAG_TOO_MANY_PARAMETERS},
        {"b t0, 0", DIAG_TOO_MANY_PARAMETERS}, {"bc1t t0", DIAG_WRONG_PARAMETER_TYPE},
        {"align 3", DIAG_BAD_ALIGNMENT}, {"align 1", DIAG_BAD_ALIGNMENT}, {"align 0", DIAG_BAD_ALIGNMENT},
        {"align $20000", DIAG_BAD_ALIGNMENT}, {"align t0", DIAG_WRONG_PARAMETER_TYPE},
        {"align", DIAG_PARAMETER_EXPECTED},
        {"float 1.5x", DIAG_MALFORMED_FLOAT}, {"float 1e", DIAG_MALFORMED_FLOAT},
        {"double 2.5e+", DIAG_MALFORMED_FLOAT}, {"float 1.5.2", DIAG_MALFORMED_FLOAT},
        {"li.s f0, 1.0(sp)", DIAG_MALFORMED_FLOAT},
        {"float 3.5e38", DIAG_FLOAT_OUT_OF_RANGE}, {"double 1e309", DIAG_FLOAT_OUT_OF_RANGE},
        {"li.s f0, -1e39", DIAG_FLOAT_OUT_OF_RANGE},
        {"float t0", DIAG_WRONG_PARAMETER_TYPE}, {"double 'a'", DIAG_WRONG_PARAMETER_TYPE},
        {"float", DIAG_PARAMETER_EXPECTED}, {"li.s t0, 1.0", DIAG_FPU_REGISTER_EXPECTED},
        {"li.s f0, t0", DIAG_WRONG_PARAMETER_TYPE}, {"li.s f0", DIAG_PARAMETER_EXPECTED},
        // Without "(" the half operators are what they always were: a binary number.
        {"lui t0, %hi", DIAG_NON_DIGIT}, {"lui t0, %hi(t0)", DIAG_REGISTER_MATH},
    };
    for (const CodeCase& c : cases) {
        const std::uint32_t before = pc;
        EXPECT_EQ(encode(c.line), c.code) << c.line;
        EXPECT_EQ(pc, before) << c.line;
    }
    EXPECT_EQ(writtenBytes(), 0u);
}

// A statement and the exact bytes it must append.
struct DataCase {
    const char* line;
    std::vector<std::uint8_t> bytes;
};

TEST_F(LineEncoderTest, FloatDataAlignmentAndLiS) {
    // The bytes are big-endian IEEE: 1.5 is 0x3FC00000, -0.0 keeps its sign bit, and $7FFFFFFF is
    // 2147483647, which rounds up to 2^31 (0x4F000000). li.s is always three words, lui at, ori at
    // and mtc1 from at to the FPU register, even when the low half is zero as for 0; f3 lands in
    // the fs field as 0x1800.
    const std::vector<DataCase> cases = {
        {"float 1.5, -0.0, -1", {0x3F, 0xC0, 0, 0, 0x80, 0, 0, 0, 0xBF, 0x80, 0, 0}},
        // Ties go to even, as a C compiler rounds: 2^24 + 1 is 2^24 in single precision.
        {"float 16777217, 16777217.0", {0x4B, 0x80, 0, 0, 0x4B, 0x80, 0, 0}},
        {"float $7FFFFFFF", {0x4F, 0, 0, 0}},  // read as signed 32 bits
        {"float -$80000000", {0xCF, 0, 0, 0}},
        {"double 0.1", {0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}},
        {"double -1, 1e-320", {0xBF, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0xE8}},
        {"float 1e-50", {0, 0, 0, 0}},  // underflows to zero, as in C
        {"li.s f3, 1.5", {0x3C, 0x01, 0x3F, 0xC0, 0x34, 0x21, 0, 0, 0x44, 0x81, 0x18, 0}},
        {"li.s f4, 0", {0x3C, 0x01, 0, 0, 0x34, 0x21, 0, 0, 0x44, 0x81, 0x20, 0}},
        {"li.s f31, -2", {0x3C, 0x01, 0xC0, 0, 0x34, 0x21, 0, 0, 0x44, 0x81, 0xF8, 0}},
    };
    for (const DataCase& c : cases) {
        // Taken before each case, since the file keeps growing.
        const std::uintmax_t sizeBefore = writtenBytes();
        const std::uint32_t before = pc;
        ASSERT_EQ(encode(c.line), 0) << c.line;
        // pc advances by exactly the number of bytes written.
        EXPECT_EQ(pc - before, c.bytes.size()) << c.line;
        output.flushedHandle();
        std::ifstream in(outputPath, std::ios::binary);
        const std::string all(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(all.size(), sizeBefore + c.bytes.size()) << c.line;
        EXPECT_EQ(all.substr(sizeBefore), std::string(c.bytes.begin(), c.bytes.end())) << c.line;
    }
}

TEST_F(LineEncoderTest, AlignPadsWithZerosUpToTheBoundary) {
    // From 0x80000401, align 4 writes 3 zero bytes.
    pc = 0x80000401;
    ASSERT_EQ(encode("align 4"), 0);
    EXPECT_EQ(pc, 0x80000404u);
    EXPECT_EQ(writtenBytes(), 3u);
    ASSERT_EQ(encode("align 4"), 0);  // already there: nothing
    EXPECT_EQ(pc, 0x80000404u);
    ASSERT_EQ(encode("align $10000"), 0);
    EXPECT_EQ(pc, 0x80010000u);
    // 0x80010000 - 0x80000404 = 0xFBFC bytes of padding, on top of the earlier 3.
    EXPECT_EQ(writtenBytes(), 3u + 0xFBFCu);
    pc = 0xFFFFFFFF;  // the padding wraps like every address
    // 0xFFFFFFFF needs one byte to reach the boundary, and the address wraps to 0.
    ASSERT_EQ(encode("align 2"), 0);
    EXPECT_EQ(pc, 0u);
}

TEST_F(LineEncoderTest, UnknownValuesOfTheExtensionKeepSizesAndWriteNothing) {
    // An unknown boundary is an unknown count: later addresses are unknown.
    pc = 0x80000401;
    // pc cannot be padded to an unknown boundary, so it stays where it is and pcKnown is cleared.
    ASSERT_EQ(encode("align later"), 0);
    EXPECT_FALSE(state.pcKnown);
    EXPECT_EQ(pc, 0x80000401u);
    // Both flags are restored so that each line below shows its own effect.
    state.pcKnown = true;
    state.allKnown = true;
    // Values not yet known keep their sizes, so li.s is three words in every pass.
    for (const char* line : {"li.s f0, later", "float later, 1.5", "double size"}) {
        // Reset for each line, so each line must clear the flag itself.
        state.allKnown = true;
        const std::uint32_t before = pc;
        ASSERT_EQ(encode(line), 0) << line;
        // li.s is three words; "float later, 1.5" is two floats and "double size" is one double, 8
        // bytes either way.
        const std::uint32_t expected = line[0] == 'l' ? 12 : 8;
        EXPECT_EQ(pc - before, expected) << line;
        EXPECT_FALSE(state.allKnown) << line;
    }
    // Uncertain data writes nothing, though pc moves.
    EXPECT_EQ(writtenBytes(), 0u);
}

// RSP mode: the vector unit, the RSP's COP0, and the scalar set the RSP has.

TEST_F(LineEncoderTest, RspModeSwitchesTheInstructionSet) {
    // The encoder starts in CPU mode, where vector mnemonics and the RSP's COP0 names are unknown.
    EXPECT_EQ(encode("vadd v1, v2, v3"), DIAG_UNKNOWN_INSTRUCTION);  // the CPU has no vector unit
    EXPECT_EQ(encode("mfc0 t0, sp_status"), DIAG_SYMBOL_NOT_DEFINED);
    // rsp and cpu switch the mode and take no bytes, so pc ends at 0x80000408 after the two
    // instructions that succeeded.
    ASSERT_EQ(encode("rsp"), 0);
    EXPECT_EQ(state.instructionSet, InstructionSet::Rsp);
    EXPECT_EQ(encode("vadd v1, v2, v3"), 0);
    // Instructions the RSP lacks are known, but refused in RSP mode.
    EXPECT_EQ(encode("mult t0, t1"), DIAG_NOT_ON_RSP);
    ASSERT_EQ(encode("cpu"), 0);
    EXPECT_EQ(state.instructionSet, InstructionSet::Cpu);
    EXPECT_EQ(encode("mult t0, t1"), 0);
    EXPECT_EQ(pc, 0x80000408u);
}

TEST_F(LineEncoderTest, RspWordsAndOperandSlots) {
    state.instructionSet = InstructionSet::Rsp;
    // Vector offsets count units of the access size: lqv's -1024 is -64 units, field 0x40, and
    // sqv's 1008 is 63 units with element 2 at bit 7, giving 0x13F. "vadd v1, v2[3]" is the short
    // form of "vadd v1, v1, v2[3w]". COP0 register 15 may be given by number or as dpc_tmem. The
    // branch to 0x80000000 from 0x80000404 is -0x101 words, 0xFEFF.
    const std::vector<WordCase> cases = {
        {"vadd v1, v2[3]", 0x4B620850}, {"vadd v1, v1, v2[3w]", 0x4B620850},
        {"vrcp v0[0], v1[0]", 0x4B014030}, {"vmov v5[5], v12[2]", 0x4B4C6973}, {"vnop", 0x4A000037},
        {"VMULF V00, V09, V31[1Q]", 0x4A7F4800},
        // v0 and v1 stay general registers where a general register stands.
        {"addu v1, v0, v1", 0x00431821}, {"mfc2 v0, v1", 0x48020800},
        {"mfc2 t0, v3[15]", 0x48081F80}, {"ctc2 t0, vce", 0x48C81000}, {"cfc2 t0, 1", 0x48480800},
        {"mfc0 t0, SP_STATUS", 0x40082000}, {"mtc0 t0, 15", 0x40887800},
        {"mtc0 t0, dpc_tmem", 0x40887800},
        {"lqv v1[0], -1024(sp)", 0xCBA12040}, {"lbv v0, 63(t0)", 0xC900003F},
        {"sqv v1[2], 1008(sp)", 0xEBA1213F},
        // Jumps and branches within the window of the instruction itself.
        {"j 0x80000FFC", 0x080003FF}, {"beqz t0, 0x80000000", 0x1100FEFF},
        {"b 0x80000400", 0x1000FFFF}, {"break", 0x0000000D},
    };
    for (const WordCase& c : cases) {
        // Every case starts at 0x80000400, so the 4 KB window is 0x80000000 to 0x80000FFF; "j
        // 0x80000FFC" keeps 0xFFC >> 2 = 0x3FF.
        pc = 0x80000400;
        const std::size_t wordsBefore = written().size();
        ASSERT_EQ(encode(c.line), 0) << c.line;
        const Words words = written();
        ASSERT_EQ(words.size(), wordsBefore + 1) << c.line;
        EXPECT_EQ(words.back(), c.word) << std::hex << c.line << " gave " << words.back();
    }
}

TEST_F(LineEncoderTest, RspRefusalsAndRangesWriteNothing) {
    state.instructionSet = InstructionSet::Rsp;
    // lsv needs offsets in multiples of 2, llv in 4, ldv, lpv and luv in 8, lqv and stv in 16;
    // ssv's 128 is 64 units and slv's -260 is -65, one past each end of -64..63. The jump targets
    // 0x80001000 and 0x7FFFFFFC lie just outside the window 0x80000000 to 0x80000FFF, and "$10" is
    // COP0 register 16, beyond the RSP's registers.
    const std::vector<CodeCase> cases = {
        // What the RSP lacks: HI/LO, 64-bit, branch-likely, traps, COP1, unaligned and MIPS II.
        {"mult t0, t1", DIAG_NOT_ON_RSP}, {"mflo t0", DIAG_NOT_ON_RSP}, {"dadd t0, t1", DIAG_NOT_ON_RSP},
        {"beql t0, t1, 0", DIAG_NOT_ON_RSP}, {"teq t0, t1", DIAG_NOT_ON_RSP},
        {"lwc1 f0, 0(sp)", DIAG_NOT_ON_RSP}, {"li.s f0, 1.0", DIAG_NOT_ON_RSP},
        {"lwl t0, 0(sp)", DIAG_NOT_ON_RSP}, {"syscall", DIAG_NOT_ON_RSP}, {"eret", DIAG_NOT_ON_RSP},
        {"cache 1, 0(t0)", DIAG_NOT_ON_RSP}, {"sync", DIAG_NOT_ON_RSP}, {"tlbwi", DIAG_NOT_ON_RSP},
        {"lwu t0, 0(sp)", DIAG_NOT_ON_RSP}, {"ld t0, 0(sp)", DIAG_NOT_ON_RSP},
        // The RSP's COP0 registers only; $10 is the number 16 in this language.
        {"mfc0 t0, status", DIAG_WRONG_PARAMETER_TYPE}, {"mfc0 t0, $10", DIAG_RSP_COP0_RANGE},
        {"mtc0 t0, 16", DIAG_RSP_COP0_RANGE}, {"cfc2 t0, 3", DIAG_VECTOR_CONTROL_RANGE},
        {"cfc2 t0, v1", DIAG_WRONG_PARAMETER_TYPE},  // v1 is the general register there
        // Registers and elements.
        {"vadd v32, v1, v2", DIAG_VECTOR_REGISTER_EXPECTED}, {"vadd t0, v1, v2", DIAG_VECTOR_REGISTER_EXPECTED},
        {"vadd v1, v2, 3", DIAG_VECTOR_REGISTER_EXPECTED}, {"vadd v1, v2, $v3", DIAG_VECTOR_REGISTER_EXPECTED},
        {"vadd v1, v2, v3[8]", DIAG_BAD_VECTOR_ELEMENT}, {"vadd v1, v2, v3[2q]", DIAG_BAD_VECTOR_ELEMENT},
        {"vadd v1, v2, v3[4h]", DIAG_BAD_VECTOR_ELEMENT}, {"vadd v1, v2, v3[1", DIAG_BAD_VECTOR_ELEMENT},
        {"vadd v1, v2, v3[]", DIAG_BAD_VECTOR_ELEMENT}, {"vadd v1, v2, v3[e3]", DIAG_BAD_VECTOR_ELEMENT},
        {"vadd v1[2], v2, v3", DIAG_ELEMENT_NOT_ALLOWED}, {"vadd v1, v2[1q], v3", DIAG_ELEMENT_NOT_ALLOWED},
        {"lqv v1[16], 0(sp)", DIAG_BAD_BYTE_ELEMENT}, {"mfc2 t0, v1[1q]", DIAG_BAD_BYTE_ELEMENT},
        {"vadd v1", DIAG_PARAMETER_EXPECTED}, {"vnop v1", DIAG_TOO_MANY_PARAMETERS},
        // Single-lane ops name a lane on both registers, and nothing else.
        {"vrcp v1, v2[0]", DIAG_LANE_EXPECTED}, {"vrcp v1[0], v2", DIAG_LANE_EXPECTED},
        {"vrcp v1[0h], v2[0]", DIAG_LANE_EXPECTED}, {"vrsq v1[0], v2[8]", DIAG_LANE_EXPECTED},
        {"vmov v1[1w], v2[0]", DIAG_LANE_EXPECTED}, {"vrcpl v1[0], t0", DIAG_VECTOR_REGISTER_EXPECTED},
        // Offsets: whole units, -64 to 63 of them, nothing wraps.
        {"lbv v1, 64(sp)", DIAG_VECTOR_OFFSET_1}, {"lbv v1, -65(sp)", DIAG_VECTOR_OFFSET_1},
        {"lsv v1, 1(sp)", DIAG_VECTOR_OFFSET_2}, {"ssv v1, 128(sp)", DIAG_VECTOR_OFFSET_2},
        {"llv v0, 2(sp)", DIAG_VECTOR_OFFSET_4}, {"slv v0, -260(sp)", DIAG_VECTOR_OFFSET_4},
        {"ldv v0, 4(sp)", DIAG_VECTOR_OFFSET_8}, {"lpv v0, 512(sp)", DIAG_VECTOR_OFFSET_8},
        {"luv v0, -520(sp)", DIAG_VECTOR_OFFSET_8}, {"lqv v1, 8(sp)", DIAG_VECTOR_OFFSET_16},
        {"lqv v1, 1024(sp)", DIAG_VECTOR_OFFSET_16}, {"stv v1, -1040(sp)", DIAG_VECTOR_OFFSET_16},
        {"lqv v1, (sp)", DIAG_PARAMETER_EXPECTED},
        // The 4 KB window of the instruction.
        {"j 0x80001000", DIAG_OUTSIDE_RSP_WINDOW}, {"jal 0x7FFFFFFC", DIAG_OUTSIDE_RSP_WINDOW},
        {"b 0x80001000", DIAG_OUTSIDE_RSP_WINDOW}, {"bnez t0, 0x7FFFFFFC", DIAG_OUTSIDE_RSP_WINDOW},
    };
    for (const CodeCase& c : cases) {
        // Reset for each case because the window checks depend on pc.
        pc = 0x80000400;
        EXPECT_EQ(encode(c.line), c.code) << c.line;
        EXPECT_EQ(pc, 0x80000400u) << c.line;
    }
    EXPECT_EQ(writtenBytes(), 0u);
}

}  // namespace
}  // namespace vortel
