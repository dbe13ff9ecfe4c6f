/*
 * Tests symbol name handling, the built-in symbol table and the loading of labels from a stream
 * file. isSymbolChar, foldLower and matchSymbolName decide how text is compared against stored
 * names, which are kept lower-case and end with a space; findSymbol relies on that matching. The
 * LabelLoading fixture writes a stream of text and "#" directive lines, sizes the table with
 * countLabelLines plus BUILTIN_SYMBOLS, adds the built-ins, then calls loadLabels, which appends
 * labels after the built-ins and prints errors to out_.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "symbols/label_loader.h"
#include "symbols/symbol_table.h"

namespace vortel {
namespace {

TEST(NameRoutines, SymbolCharactersAndFolding) {
    EXPECT_FALSE(isSymbolChar('\0'));
    EXPECT_FALSE(isSymbolChar(' '));
    EXPECT_FALSE(isSymbolChar(':'));
    // Tab, comma, semicolon and bytes of 0x80 and above all count as symbol characters.
    for (char c : std::string("\t,;+()#$~a9Z\x80\xff")) EXPECT_TRUE(isSymbolChar(c)) << int(c);
    EXPECT_EQ(foldLower('A'), 'a');
    EXPECT_EQ(foldLower('Z'), 'z');
    EXPECT_EQ(foldLower('@'), '@');
    EXPECT_EQ(foldLower('['), '[');
    // Only A to Z are folded; '@' and '[' sit just outside that range, and 0xC4 is left alone.
    EXPECT_EQ(foldLower('\xc4'), '\xc4');
}

TEST(NameRoutines, MatchSymbolNameNeedsTheWholeWord) {
    struct Case {
        std::string_view text;
        std::size_t start;
        std::string_view stored;
        bool matched;
        std::size_t end;
    };
    // A match ends at a space, a colon or the end of the text. A comma or tab is a symbol
    // character, so "r1," and "\tx" do not match; "r10" fails on the extra digit. end is the index
    // just after the name: "  LW t0" from 2 ends at 4.
    const Case cases[] = {
        {"r1,", 0, "r1 ", false, 2},  {"r1 ", 0, "r1 ", true, 2},
        {"r1:", 0, "r1 ", true, 2},   {"r1", 0, "r1 ", true, 2},
        {"R1", 0, "r1 ", true, 2},    {"r10", 0, "r1 ", false, 2},
        {"  LW t0", 2, "lw ", true, 4}, {"lb", 0, "lbu ", false, 2},
        {"\tx", 0, "x ", false, 0},
    };
    for (const Case& c : cases) {
        const NameMatch match = matchSymbolName(c.text, c.start, c.stored);
        EXPECT_EQ(match.matched, c.matched) << c.text << " vs " << c.stored;
        if (match.matched) {
            EXPECT_EQ(match.end, c.end) << c.text;
        }
    }
}

TEST(SymbolTable, BuiltinsHaveTheirIndexKindAndValue) {
    SymbolTable table;
    // Space must be allocated before the built-ins are added.
    table.allocate(BUILTIN_SYMBOLS);
    table.addBuiltinSymbols();
    ASSERT_EQ(table.count(), BUILTIN_SYMBOLS);
    struct Case {
        const char* name;
        std::uint32_t index;
        std::uint16_t kind;
        std::uint32_t value;
    };
    // Built-ins sit at fixed indexes in groups: register names at 0 to 31, "zero" at 32, r1 to r31
    // at 33 to 63, r00 to r09 at 64 to 73, then COP0 names from 74 to 105, then pc. A register's
    // value is its number, not its index; status at 86 has value 12.
    const Case cases[] = {
        {"r0", 0, SYMBOL_GPR, 0},      {"ra", 31, SYMBOL_GPR, 31},
        {"s8", 30, SYMBOL_GPR, 30},    {"zero", 32, SYMBOL_GPR, 0},
        {"r1", 33, SYMBOL_GPR, 1},     {"r31", 63, SYMBOL_GPR, 31},
        {"r00", 64, SYMBOL_GPR, 0},    {"r09", 73, SYMBOL_GPR, 9},
        {"index", 74, SYMBOL_COP0, 0}, {"c07", 81, SYMBOL_COP0, 7},
        {"status", 86, SYMBOL_COP0, 12}, {"c31", 105, SYMBOL_COP0, 31},
        {"pc", PC_SYMBOL_INDEX, SYMBOL_VALUE, 0},
    };
    for (const Case& c : cases) {
        const auto found = table.findSymbol(c.name, 0);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(*found, c.index) << c.name;
        EXPECT_EQ(table[*found].kind, c.kind) << c.name;
        EXPECT_EQ(table[*found].value, c.value) << c.name;
        EXPECT_TRUE(table[*found].known);
        EXPECT_FALSE(table[*found].exported);
        EXPECT_EQ(table[*found].name, std::string(c.name) + " ");
    }
    // The lookup is case-insensitive and stops at the colon.
    EXPECT_EQ(table.findSymbol("STATUS:", 0), std::optional<std::uint32_t>(86));
    EXPECT_FALSE(table.findSymbol("r32", 0));
}

class LabelLoading : public ::testing::Test {
protected:
    // The random seed and test name keep each test's directory apart.
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() /
                     ("labels-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
        stream_ = (directory_ / "temp2.tmp").string();
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    void writeStream(const std::string& text) {
        std::ofstream(stream_, std::ios::binary) << text;
    }
    // The line count must come first because it sizes the table; diagnostics_.out is pointed at
    // out_ again before each load.
    LoadResult load() {
        const auto lines = countLabelLines(stream_);
        EXPECT_TRUE(lines);
        table_.allocate(*lines + BUILTIN_SYMBOLS);
        table_.addBuiltinSymbols();
        diagnostics_.out = &out_;
        return loadLabels(stream_, table_, diagnostics_);
    }

    std::filesystem::path directory_;
    std::string stream_;
    SymbolTable table_;
    std::ostringstream out_;
    Diagnostics diagnostics_{&out_};
};

TEST_F(LabelLoading, LabelLinesGetRecordsInStreamOrder) {
    // Only "Loop: nop", "\tTabbed" and "end" are labels: lines starting with a space, ';' or ':',
    // blank lines and "#" directives give none. Each name runs to the first non-symbol character
    // and is lower-cased, so the first label, "loop ", lands at index 107.
    writeStream("#f main.asm\n#l 0\nLoop: nop\n nop\n;skipped\n\tTabbed\n:colon\nend\n#t 7\n\n");
    EXPECT_EQ(countLabelLines(stream_), std::optional<std::uint32_t>(3));
    ASSERT_EQ(load(), LoadResult::Loaded);
    ASSERT_EQ(table_.count(), BUILTIN_SYMBOLS + 3);
    EXPECT_EQ(table_[107].name, "loop ");
    EXPECT_EQ(table_[108].name, "\ttabbed ");
    EXPECT_EQ(table_[109].name, "end ");
    EXPECT_FALSE(table_[107].known);
    EXPECT_FALSE(table_[107].exported);
    EXPECT_EQ(out_.str(), "");
}

TEST_F(LabelLoading, DuplicatesAreReportedWithFileAndLine) {
    const struct {
        const char* stream;
        const char* printed;
    } cases[] = {
        {"#f main.asm\n#l 0\nloop\n\nLoop: nop\n",
         "\nError main.asm 3: Symbol already defined.\nLoop: nop\n"},
        {"#f main.asm\n#l 0\nCount\n", "\nError main.asm 1: Symbol already defined.\nCount\n"},
        {"#f main.asm\n#l 0\n#f inc.s\n#l 0\n\n#e\nPC\n#s\n",
         "\nError inc.s 2: Symbol already defined.\nPC\n"},
        {"#f main.asm\n#l 4\n#x\n", "\nError main.asm 5: Illegal directive.\n#x\n"},
        {"#f main.asm\n#l 0\n#m\n", "\nError main.asm 1: Illegal directive.\n#m\n"},
    };
    for (const auto& c : cases) {
        writeStream(c.stream);
        // Clears the output left by the previous case.
        out_.str("");
        EXPECT_EQ(load(), LoadResult::Failed) << c.stream;
        EXPECT_EQ(out_.str(), c.printed) << c.stream;
    }
}

TEST_F(LabelLoading, MissingStreamCannotBeOpened) {
    // A missing stream gives no line count at all, and loadLabels reports CannotOpen.
    EXPECT_FALSE(countLabelLines((directory_ / "absent.tmp").string()));
    SymbolTable table;
    table.allocate(BUILTIN_SYMBOLS);
    EXPECT_EQ(loadLabels((directory_ / "absent.tmp").string(), table, diagnostics_),
              LoadResult::CannotOpen);
}

}  // namespace
}  // namespace vortel
