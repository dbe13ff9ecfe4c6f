// Every machine instruction of the opcode table, encoded by us and by GNU as
// for MIPS, from one neutral list of cases. Needs mips-linux-gnu-as, -ld and
// -objcopy (package binutils-mips-linux-gnu); skipped when they are missing.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "symbols/assembly_state.h"
#include "encoder/line_encoder.h"
#include "encoder/opcode_table.h"
#include "platform/output_file.h"

namespace vortel {
namespace {

namespace fs = std::filesystem;

// Address of the first case in both assemblies: GNU links .text here and our encoder starts its
// location counter here, so case i sits at ORIGIN + 4*i on both sides.
constexpr std::uint32_t ORIGIN = 0x80000400;

// Indexed by register number when our syntax is written, so every register sample must lie in
// 0..31.
constexpr std::array<const char*, 32> GPR_NAMES{"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3",
                                                "t0",   "t1", "t2", "t3", "t4", "t5", "t6", "t7",
                                                "s0",   "s1", "s2", "s3", "s4", "s5", "s6", "s7",
                                                "t8",   "t9", "k0", "k1", "gp", "sp", "s8", "ra"};

// Indexed by the COP0 register number; the samples 12, 0 and 31 come out as "status", "index" and
// "c31".
constexpr std::array<const char*, 32> COP0_NAMES{
    "index",  "random",  "entrylo0", "entrylo1", "context", "pagemask", "wired",    "c07",
    "badvaddr", "count", "entryhi",  "compare",  "status",  "cause",    "epc",      "previd",
    "config", "lladdr",  "watchlo",  "watchhi",  "xcontext", "c21",     "c22",      "c23",
    "c24",    "c25",     "perr",     "cacheerr", "taglo",   "taghi",    "errorepc", "c31"};

// How a case writes its operands; the short forms exist only in our syntax.
enum class Form { Full, OmitDest, BaseOnly, NoBase, NoOperand, OmitLast };

// One case, neutral: the entry and a value per operand.
struct NeutralCase {
    // Index into OPCODES, so the entry's name and operand kinds can be looked up again when each
    // syntax is written.
    std::size_t entry;
    // One value per operand slot in table order; slots past the entry's operandCount stay 0.
    std::array<std::int64_t, 3> values;
    Form form;
};

// A branch is an immediate that is PC-relative; its samples are word offsets, not addresses.
bool isBranch(const OpcodeEntry& e) {
    return (e.flags & OPF_IMMEDIATE) && (e.flags & OPF_PC_RELATIVE);
}
// Entries whose third operand is a base register are written as "offset(base)" in both syntaxes.
bool isLoadStoreShape(const OpcodeEntry& e) { return e.operandKinds[2] == KIND_BASE; }
// Table names carry a trailing space, hence "andi " rather than "andi"; for these four, gnuOperand
// masks the immediate to 16 bits and writes it in hex.
bool hasUnsignedImmediate(const OpcodeEntry& e) {
    return e.name == "andi " || e.name == "ori " || e.name == "xori " || e.name == "lui ";
}
// Drops the last character of the table name, the trailing space noted above.
std::string mnemonic(const OpcodeEntry& e) {
    return std::string(e.name.substr(0, e.name.size() - 1));
}

// Picks the value of operand slot `operand` for variant 0, 1 or 2, so each entry is tried at zero,
// at the top of its range and at a middle value. For registers the slot picks a column: variant 1
// gives 31, 0 and 17, e.g. ra, zero and s1 for a three-register entry.
std::int64_t sampleValue(const OpcodeEntry& e, OperandKind kind, std::size_t operand, int variant) {
    // Rows are variants, columns are operand slots.
    static const int REGISTERS[3][3] = {{1, 2, 3}, {31, 0, 17}, {8, 29, 30}};
    switch (kind) {
        case KIND_RD: case KIND_RT: case KIND_RS: case KIND_BASE:
            // GNU refuses ra as the register of a branch that links.
            if (isBranch(e) && REGISTERS[variant][operand] == 31) return 25;
            return REGISTERS[variant][operand];
        case KIND_C0REG: return std::array{12, 0, 31}[variant];
        case KIND_FD: case KIND_FS: case KIND_FT: return REGISTERS[variant][operand];
        // 31 and 0 are the two numbers that fpuControlName spells as names.
        case KIND_FCR: return std::array{31, 0, 31}[variant];
        // 1023 is the largest 10-bit trap code.
        case KIND_TRAP_CODE: return std::array{0, 1023, 517}[variant];
        case KIND_SA: case KIND_OP: return std::array{0, 31, 5}[variant];
        // 0xFFFFF fills all 20 bits of the code; gnuLine splits it into "1023, 1023" for break.
        case KIND_CODE: return std::array{0, 1, 0xFFFFF}[variant];
        case KIND_TARGET:
            // Word-aligned absolute addresses: ORIGIN itself, and 0x8FFFFFFC, the last word of its
            // 256 MB jump region.
            return std::array<std::int64_t, 3>{ORIGIN, 0x8FFFFFFC, 0x80123454}[variant];
        default:
            // Branch samples are word offsets at both ends of the signed 16-bit range, plus -1,
            // which targets the branch itself.
            if (isBranch(e)) return std::array{-32768, 32767, -1}[variant];
            // 0x7FFF is the largest positive signed 16-bit value; -4 checks a negative immediate.
            return std::array{0x7FFF, -4, 0x1234}[variant];
    }
}

// Walks the opcode table in order and gives each machine instruction one case per variant; after
// variant 1 it adds a case for each short form the entry's flags allow. Entries without operands
// get a single case.
std::vector<NeutralCase> buildCases() {
    std::vector<NeutralCase> cases;
    for (std::size_t i = 0; i < OPCODES.size(); ++i) {
        const OpcodeEntry& e = OPCODES[i];
        // GNU as has no RSP; its words are checked against reference encodings.
        if (e.flags & (OPF_DIRECTIVE | OPF_RSP)) continue;
        const int variants = e.operandCount == 0 ? 1 : 3;
        for (int v = 0; v < variants; ++v) {
            NeutralCase c{i, {0, 0, 0}, Form::Full};
            for (std::size_t k = 0; k < e.operandCount; ++k)
                c.values[k] = sampleValue(e, e.operandKinds[k], k, v);
            cases.push_back(c);
            // Short forms are taken only from variant 1, so each one is tried once, with that
            // variant's values.
            if (v != 1) continue;
            if (e.flags & OPF_OMIT_DEST) {
                NeutralCase shortCase = c;
                shortCase.form = Form::OmitDest;
                // GNU gets the full form, so the value left out of our line must equal the
                // destination: "add t0, t1" stands for "add t0, t0, t1" and "neg t0" for "neg t0,
                // t0".
                shortCase.values[1] = e.operandCount == 3 ? c.values[0] : c.values[1];
                if (e.operandCount == 2) shortCase.values[1] = c.values[0];
                cases.push_back(shortCase);
            }
            if (e.flags & OPF_LOAD_STORE) {
                // Our "(base)" form, checked against GNU's full form with offset 0.
                cases.push_back({i, {c.values[0], 0, c.values[2]}, Form::BaseOnly});
                // Base 0 is the zero register, so our "rt, offset" stands for GNU's "rt,
                // offset($0)".
                cases.push_back({i, {c.values[0], c.values[1], 0}, Form::NoBase});
            }
            // All values are 0 and neither syntax writes an operand, so the word with empty fields
            // is compared.
            if (e.flags & OPF_OPTIONAL_OPERAND) cases.push_back({i, {0, 0, 0}, Form::NoOperand});
            // The last value is 0, which the full form must equal when that operand is left out.
            if (e.flags & OPF_OPTIONAL_LAST) cases.push_back({i, {c.values[0], c.values[1], 0}, Form::OmitLast});
        }
    }
    return cases;
}

// Upper-case hex with a 0x prefix, e.g. 0x80000400; 24 bytes hold the 18 characters of the widest
// 64-bit value plus the terminator.
std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// The offset counts words from the delay slot: at pc 0x80000400 an offset of -1 gives 0x80000400,
// the branch itself. The cast keeps the result modulo 2^32.
std::uint32_t branchTarget(std::uint32_t pc, std::int64_t words) {
    return static_cast<std::uint32_t>(pc + 4 + words * 4);
}

// Our names for the control registers, numbers for the others.
std::string fpuControlName(std::int64_t value, int variant) {
    // Alternating between "fcsr" and "FCR31" by word parity checks both the name and its
    // upper-case spelling.
    if (value == 31) return variant == 0 ? "fcsr" : "FCR31";
    if (value == 0) return "fir";
    return std::to_string(value);
}

std::string ourOperand(const OpcodeEntry& e, OperandKind kind, std::int64_t value,
                       std::uint32_t pc) {
    // Odd words get upper-case spellings ("F4", "FCR31"), so lookup without regard to case is
    // exercised as well.
    if (kind == KIND_FCR) return fpuControlName(value, static_cast<int>(pc / 4 % 2));
    switch (OPERAND_KINDS[kind].type) {
        case OPERAND_FPU_REGISTER: {
            // Appended, not added to a literal, which GCC 12's -Wrestrict misreads at -O3.
            std::string name(pc / 4 % 2 ? "F" : "f");
            return name.append(std::to_string(value));
        }
        // Register and indirect operands are written as names; an indirect value is the base
        // register number.
        case OPERAND_REGISTER: case OPERAND_INDIRECT: return GPR_NAMES[value];
        case OPERAND_COP0: return COP0_NAMES[value];
        default:
            // Our syntax takes the absolute target, computed from the case's own pc.
            if (isBranch(e)) return hex(branchTarget(pc, value));
            // Negative values are written in decimal and others in hex: -4 gives "-4" and 0x7FFF
            // gives "0x7FFF".
            return value < 0 ? std::to_string(value) : hex(value);
    }
}

// Writes case c in our syntax as it would stand at pc; only branch targets and the letter case of
// FPU names depend on pc.
std::string ourLine(const NeutralCase& c, std::uint32_t pc) {
    const OpcodeEntry& e = OPCODES[c.entry];
    std::string line = mnemonic(e);
    if (c.form == Form::NoOperand || e.operandCount == 0) return line;
    auto operand = [&](std::size_t k) { return ourOperand(e, e.operandKinds[k], c.values[k], pc); };
    if (c.form == Form::OmitLast) {
        line.append(" ").append(operand(0));
        // Writes every operand but the last, whose value buildCases set to 0.
        for (std::size_t k = 1; k + 1 < e.operandCount; ++k) line.append(", ").append(operand(k));
        return line;
    }
    if (c.form == Form::BaseOnly) return line + " " + operand(0) + ", (" + operand(2) + ")";
    if (c.form == Form::NoBase) return line + " " + operand(0) + ", " + operand(1);
    if (isLoadStoreShape(e))
        return line + " " + operand(0) + ", " + operand(1) + "(" + operand(2) + ")";
    // The short form leaves out operand 1, the first source, since it repeats the destination;
    // with OmitDest the loop therefore starts at operand 2.
    const std::size_t first = c.form == Form::OmitDest ? 1 : 0;
    line.append(" ").append(operand(0));
    for (std::size_t k = first + 1; k < e.operandCount; ++k) line.append(", ").append(operand(k));
    return line;
}

// GNU is always given register numbers, never names, so our name tables are checked against plain
// numbers.
std::string gnuRegister(std::int64_t number) { return std::string("$").append(std::to_string(number)); }

std::string gnuOperand(const OpcodeEntry& e, OperandKind kind, std::int64_t value) {
    if (OPERAND_KINDS[kind].type == OPERAND_FPU_REGISTER) return "$f" + std::to_string(value);
    if (kind == KIND_FCR) return gnuRegister(value);
    if (OPERAND_KINDS[kind].type != OPERAND_NUMBER) return gnuRegister(value);
    // Written relative to the branch's own address: an offset of -1 becomes ". + (0)", the same
    // target that branchTarget gives our line.
    if (isBranch(e)) return std::string(". + (").append(std::to_string(4 + value * 4)).append(")");
    if (kind == KIND_TARGET) return hex(static_cast<std::uint64_t>(value));
    // A negative sample such as -4 becomes 0xFFFC.
    if (hasUnsignedImmediate(e)) return hex(static_cast<std::uint64_t>(value) & 0xFFFF);
    // Other immediates go in signed decimal, e.g. "-4" or "32767".
    return std::to_string(value);
}

// The same instruction in GNU syntax, always written out in full.
std::string gnuLine(const NeutralCase& c) {
    const OpcodeEntry& e = OPCODES[c.entry];
    std::string name = mnemonic(e);
    const auto& v = c.values;
    auto op = [&](std::size_t k) { return gnuOperand(e, e.operandKinds[k], v[k]); };
    if (c.form == Form::NoOperand || e.operandCount == 0) return name;
    if (c.form == Form::OmitLast) return name + " " + op(0) + ", " + op(1);
    // GNU always gets the full offset(base), so the BaseOnly and NoBase cases rely on their 0
    // values to fill the part our line leaves out.
    if (isLoadStoreShape(e)) return name + " " + op(0) + ", " + op(1) + "(" + op(2) + ")";
    if (name == "div" || name == "divu" || name == "ddiv" || name == "ddivu")  // two operands make a macro
        return name + " $0, " + op(0) + ", " + op(1);
    // Our syntax puts the jump register first and the link register second ("jalr t0, ra"); GNU
    // takes them the other way round.
    if (name == "jalr") return name + " " + op(1) + ", " + op(0);
    // Our single 20-bit code goes to GNU as two 10-bit fields: 0xFFFFF becomes "1023, 1023" and 1
    // becomes "0, 1".
    if (name == "break")
        return name + " " + std::to_string(v[0] >> 10) + ", " + std::to_string(v[0] & 0x3FF);
    // neg and negu subtract from register 0, so GNU gets sub or subu with $0 as the first source.
    if (name == "neg" || name == "negu")
        return std::string(name == "neg" ? "sub " : "subu ") + op(0) + ", $0, " + op(1);
    if (name.starts_with("bnez") || name.starts_with("beqz")) {
        // The suffix after the four letters is kept, so "bnezl" becomes "bnel", compared against
        // register $0.
        const std::string base = (name.starts_with("bnez") ? "bne" : "beq") + name.substr(4);
        return base + " " + op(0) + ", $0, " + op(1);
    }
    std::string line = name + " " + op(0);
    for (std::size_t k = 1; k < e.operandCount; ++k) line.append(", ").append(op(k));
    return line;
}

// The shell's `command -v` fails for a tool that is not installed, and the && chain gives status 0
// only when all three are found.
bool toolsPresent() {
    return std::system("command -v mips-linux-gnu-as >/dev/null 2>&1 && "
                       "command -v mips-linux-gnu-ld >/dev/null 2>&1 && "
                       "command -v mips-linux-gnu-objcopy >/dev/null 2>&1") == 0;
}

// Reads the whole file as raw bytes; if the file cannot be opened, the result is empty.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads word number `index` big-endian, the byte order of the -EB output; bytes must hold at least
// index*4+4 bytes.
std::uint32_t wordAt(const std::string& bytes, std::size_t index) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j)
        word = word << 8 | static_cast<std::uint8_t>(bytes[index * 4 + j]);
    return word;
}

// Each test gets its own temporary directory, made in SetUp and removed with all its contents in
// TearDown.
class CrossCheck : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vortel-xcheck-XXXXXX").string();
        // mkdtemp writes the unique name over the XXXXXX in place, so the pattern must be a
        // writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dir, ignored);
    }

    // GNU's words for the lines, linked at ORIGIN.
    std::string assembleWithGnu(const std::vector<std::string>& lines) {
        std::ofstream source(dir / "cases.s");
        // noreorder stops GNU from filling delay slots, noat lets $1 appear as an operand, nomacro
        // makes it warn when a line expands into more than one instruction, and gp=64 admits the
        // 64-bit instructions.
        source
            << "    .set noreorder\n    .set noat\n    .set nomacro\n    .set gp=64\n    .text\n";
        for (const std::string& line : lines) source << "    " << line << "\n";
        source.close();
        const std::string d = dir.string();
        // -Ttext and -e place .text at ORIGIN, so the ". + n" branches and absolute jumps resolve
        // as they do in our lines; objcopy then writes .text alone as raw bytes. The stderr of as
        // and ld goes to logs that are shown on failure.
        const std::string command =
            // o64 keeps GNU from warning about odd FPU registers; the encodings are the same.
            "cd '" + d + "' && mips-linux-gnu-as -march=vr4300 -mabi=o64 -EB -o cases.o cases.s 2> as.log && "
            "mips-linux-gnu-ld -EB -Ttext=" + hex(ORIGIN) + " -e " + hex(ORIGIN) +
            " -o cases.elf cases.o 2> ld.log && "
            "mips-linux-gnu-objcopy -O binary -j .text cases.elf cases.bin";
        // A failure is recorded, but the method goes on and returns whatever cases.bin holds,
        // possibly nothing, for the caller's size checks.
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "GNU tools failed:\n"
                          << readAll(dir / "as.log") << readAll(dir / "ld.log");
        return readAll(dir / "cases.bin");
    }

    // Our bytes for the lines, each of which must take `size` bytes.
    std::string assembleWithUs(const std::vector<std::string>& lines, std::uint32_t size) {
        // A fresh state for each call, with only the built-in symbols, so no earlier assembly can
        // affect the words.
        AssemblyState state;
        std::ostringstream console;
        // Diagnostics go to a string stream and are not printed.
        state.diagnostics.out = &console;
        state.symbols.allocate(BUILTIN_SYMBOLS);
        state.symbols.addBuiltinSymbols();
        const fs::path ourPath = dir / "ours.bin";
        OutputFile output;
        EXPECT_TRUE(OutputFile::createEmpty(ourPath.string()));
        EXPECT_TRUE(output.openExisting(ourPath.string()));
        std::uint32_t pc = ORIGIN;
        for (const std::string& line : lines) {
            const std::uint32_t before = pc;
            // Every line is encoded from column 0 and must succeed and advance pc by exactly
            // `size`, which keeps byte offsets in step with the GNU output.
            EXPECT_EQ(encodeLine(state, pc, line, 0, output), 0) << line;
            EXPECT_EQ(pc, before + size) << line;
        }
        // Closed before reading back, so every byte is in the file.
        EXPECT_TRUE(output.close());
        return readAll(ourPath);
    }

    fs::path dir;
};

// Each case is written at ORIGIN + 4*i, the address it occupies in both outputs, so the absolute
// branch targets in our lines match GNU's relative ones.
TEST_F(CrossCheck, EveryMachineInstructionMatchesGnuAs) {
    if (!toolsPresent())
        GTEST_SKIP() << "mips-linux-gnu-as/-ld/-objcopy not found; install binutils-mips-linux-gnu";
    const std::vector<NeutralCase> cases = buildCases();
    std::vector<std::string> ours;
    std::vector<std::string> gnu;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ours.push_back(ourLine(cases[i], static_cast<std::uint32_t>(ORIGIN + 4 * i)));
        gnu.push_back(gnuLine(cases[i]));
    }

    const std::string ourBytes = assembleWithUs(ours, 4);
    const std::string gnuBytes = assembleWithGnu(gnu);
    ASSERT_EQ(ourBytes.size(), cases.size() * 4);
    // GNU's file may be longer than ours; only the first words, one per case, are compared.
    ASSERT_GE(gnuBytes.size(), ourBytes.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(wordAt(ourBytes, i), wordAt(gnuBytes, i))
            << std::hex << "ours: " << ours[i] << "  gnu: " << gnu[i];
}

// Float data: literals and integers at both precisions, including the values
// where rounding, the sign of zero and the ends of the ranges show.
TEST_F(CrossCheck, FloatAndDoubleDataMatchGnuAs) {
    if (!toolsPresent())
        GTEST_SKIP() << "mips-linux-gnu-as/-ld/-objcopy not found; install binutils-mips-linux-gnu";
    // Integers in our syntax are expressions; GNU reads the same digits as a float.
    // GNU rounds an exact tie such as 16777217 away from even, unlike a C
    // compiler, so ties are checked against the compiler in the unit tests.
    const std::vector<std::pair<std::string, std::string>> values{
        {"1.5", "1.5"}, {"-0.0", "-0.0"}, {"0.1", "0.1"}, {"-1", "-1"}, {"16777219", "16777219"},
        {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"}, {"3.4028235e38", "3.4028235e38"},
        {"1e-45", "1e-45"}, {"1.17549435E-38", "1.17549435E-38"}, {"+2.5e+3", "2.5e+3"},
        {"123456789.", "123456789."}, {"0", "0"}, {"$10", "16"}, {"7e-1", "7e-1"},
        {"1.0000000596046448", "1.0000000596046448"}};
    for (const char* directive : {"float", "double"}) {
        std::vector<std::string> ours;
        std::vector<std::string> gnu;
        // Our spelling goes to our encoder, and GNU's gets a leading dot: "$10" is hex in our
        // syntax, so GNU is given 16, and GNU gets "+2.5e+3" without its leading plus.
        for (const auto& [our, theirs] : values) {
            ours.push_back(std::string(directive) + " " + our);
            gnu.push_back(std::string(".").append(directive).append(" ").append(theirs));
        }
        // float takes 4 bytes per value, double 8.
        const std::uint32_t size = directive[0] == 'f' ? 4 : 8;
        const std::string ourBytes = assembleWithUs(ours, size);
        const std::string gnuBytes = assembleWithGnu(gnu);
        ASSERT_EQ(ourBytes.size(), values.size() * size);
        ASSERT_GE(gnuBytes.size(), ourBytes.size());
        // Compared value by value, so a failure names the literal.
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(ourBytes.substr(i * size, size), gnuBytes.substr(i * size, size))
                << ours[i] << " against " << gnu[i];
    }
}

}  // namespace
}  // namespace vortel
