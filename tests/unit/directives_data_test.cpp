/*
 * Exercises the data directives through the fixture's handler table: the item lists db, dh and dw,
 * the fills dcb, dch and dcw, and incbin. Each handler receives the assembler state, an operand
 * list, the location counter pc, a certainty flag and the output file, and returns a diagnostic
 * code. A handler must advance pc by the bytes the directive occupies. It writes those bytes
 * big-endian only when state.pcKnown and state.allKnown both hold. The tests also fix the order of
 * checks: operand types first, then zero or oversized fill counts, and for incbin the current
 * directory before the program directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "directives_fixture.h"
#include "symbols/diagnostics.h"

namespace vortel::testing {
namespace {

using DataDirectiveTest = DirectiveTest;

// A register number for register-typed operands, which every data directive rejects by type.
constexpr std::uint32_t T0 = 8;

struct ItemCase {
    const char* name;
    int slot;
    Operands operands;
    Bytes bytes;
    std::uint32_t advance;
    DiagnosticCode code;
};

TEST_F(DataDirectiveTest, ItemListsWriteBigEndianAndAdvanceByTheirSize) {
    // db keeps only the low byte of a number and dh only the low half, so 0xABCDEF as dh gives CD
    // EF. Strings are copied as raw characters with no terminator. Items before a wrongly typed
    // one stay written, and pc advances only by them.
    const std::vector<ItemCase> cases = {
        {"db string and number", SLOT_DB, Operands().string("AB").number(0), {0x41, 0x42, 0x00}, 3, 0},
        {"db empty string", SLOT_DB, Operands().string(""), {}, 0, 0},
        {"db string keeps quotes and commas", SLOT_DB, Operands().string("a,\"b;"),
         {'a', ',', '"', 'b', ';'}, 5, 0},
        {"db low byte only", SLOT_DB, Operands().number(0x1234), {0x34}, 1, 0},
        {"dh", SLOT_DH, Operands().number(0x1234), {0x12, 0x34}, 2, 0},
        {"dh low half only", SLOT_DH, Operands().number(1).number(0xABCDEF), {0x00, 0x01, 0xCD, 0xEF}, 4, 0},
        {"dw", SLOT_DW, Operands().number(0x12345678), {0x12, 0x34, 0x56, 0x78}, 4, 0},
        {"dh string", SLOT_DH, Operands().string("A"), {}, 0, DIAG_WRONG_PARAMETER_TYPE},
        {"dw string", SLOT_DW, Operands().string("ABCD"), {}, 0, DIAG_WRONG_PARAMETER_TYPE},
        {"dw register", SLOT_DW, Operands().reg(T0), {}, 0, DIAG_WRONG_PARAMETER_TYPE},
        {"db indirect", SLOT_DB, Operands().indirect(29), {}, 0, DIAG_WRONG_PARAMETER_TYPE},
        {"dh cop0", SLOT_DH, Operands().cop0(12), {}, 0, DIAG_WRONG_PARAMETER_TYPE},
        {"db items before a bad one stay", SLOT_DB, Operands().number(1).number(2).reg(T0), {1, 2}, 2,
         DIAG_WRONG_PARAMETER_TYPE},
        {"dw items before a bad one stay", SLOT_DW, Operands().number(0xA0B0C0D0).cop0(1).number(5),
         {0xA0, 0xB0, 0xC0, 0xD0}, 4, DIAG_WRONG_PARAMETER_TYPE},
        {"db no operand", SLOT_DB, Operands(), {}, 0, DIAG_PARAMETER_EXPECTED},
        {"dh no operand", SLOT_DH, Operands(), {}, 0, DIAG_PARAMETER_EXPECTED},
        {"dw no operand", SLOT_DW, Operands(), {}, 0, DIAG_PARAMETER_EXPECTED},
    };
    for (auto item : cases) {
        SCOPED_TRACE(item.name);
        // TearDown then SetUp gives each case a new output file and a fresh state. The fixture is
        // built once per TEST_F, not once per loop step.
        TearDown();
        SetUp();
        pc = 0x80000000;
        EXPECT_EQ(run(item.slot, item.operands), item.code);
        EXPECT_EQ(written(), item.bytes);
        EXPECT_EQ(pc, 0x80000000 + item.advance);
    }
}

TEST_F(DataDirectiveTest, ItemListsWriteNothingUnlessBothFlagsHoldButStillAdvance) {
    const std::pair<bool, bool> flagCases[] = {{false, true}, {true, false}, {false, false}};
    for (auto [pcKnown, allKnown] : flagCases) {
        SCOPED_TRACE(::testing::Message() << "pcKnown " << pcKnown << " allKnown " << allKnown);
        pc = 0;
        setFlags(pcKnown, allKnown);
        EXPECT_EQ(run(SLOT_DB, Operands().string("xyz").number(1)), 0);
        // The item list still returns 0 with the certainty flag false.
        EXPECT_EQ(run(SLOT_DH, Operands().number(1).number(2), false), 0);
        EXPECT_EQ(run(SLOT_DW, Operands().number(1)), 0);
        // With a flag off nothing is written, yet pc still advances: 3 + 1 for db, 2 + 2 for dh
        // and 4 for dw, giving 12.
        EXPECT_EQ(pc, 4u + 4 + 4);
        EXPECT_EQ(written(), Bytes{});
        EXPECT_EQ(state.pcKnown, pcKnown);
    }
}

TEST_F(DataDirectiveTest, LocationCounterWrapsAround) {
    // pc is 32 bits, so 0xFFFFFFFE plus 4 wraps to 2, and the word still reaches the file.
    pc = 0xFFFFFFFE;
    EXPECT_EQ(run(SLOT_DW, Operands().number(7)), 0);
    EXPECT_EQ(pc, 2u);
    EXPECT_EQ(written(), (Bytes{0, 0, 0, 7}));
}

struct FillCase {
    const char* name;
    int slot;
    Operands operands;
    Bytes bytes;
    std::uint32_t advance;
    DiagnosticCode code;
};

TEST_F(DataDirectiveTest, FillsRepeatTheLowBytesOfTheValue) {
    // A fill writes count copies of the value's low 1, 2 or 4 bytes, so 0x1FE as dcb gives FE. A
    // zero count is reported with nothing written and no advance. Type errors on either operand
    // come first.
    const std::vector<FillCase> cases = {
        {"dcb", SLOT_DCB, Operands().number(3).number(0xFF), {0xFF, 0xFF, 0xFF}, 3, 0},
        {"dcb low byte", SLOT_DCB, Operands().number(2).number(0x1FE), {0xFE, 0xFE}, 2, 0},
        {"dch", SLOT_DCH, Operands().number(2).number(0x1234), {0x12, 0x34, 0x12, 0x34}, 4, 0},
        {"dcw", SLOT_DCW, Operands().number(1).number(0x01020304), {1, 2, 3, 4}, 4, 0},
        {"dcw twice", SLOT_DCW, Operands().number(2).number(0xA0B0C0D0),
         {0xA0, 0xB0, 0xC0, 0xD0, 0xA0, 0xB0, 0xC0, 0xD0}, 8, 0},
        {"dcb zero count", SLOT_DCB, Operands().number(0).number(5), {}, 0, DIAG_ZERO_SIZED_STRING},
        {"dch zero count", SLOT_DCH, Operands().number(0).number(5), {}, 0, DIAG_ZERO_SIZED_STRING},
        {"dcw zero count", SLOT_DCW, Operands().number(0).number(5), {}, 0, DIAG_ZERO_SIZED_STRING},
        {"register count", SLOT_DCB, Operands().reg(T0).number(1), {}, 0, DIAG_WRONG_PARAMETER_TYPE},
        {"string fill", SLOT_DCH, Operands().number(1).string("x"), {}, 0, DIAG_WRONG_PARAMETER_TYPE},
        {"indirect fill", SLOT_DCW, Operands().number(1).indirect(29), {}, 0, DIAG_WRONG_PARAMETER_TYPE},
    };
    for (auto item : cases) {
        SCOPED_TRACE(item.name);
        TearDown();
        SetUp();
        pc = 0x100;
        EXPECT_EQ(run(item.slot, item.operands), item.code);
        EXPECT_EQ(written(), item.bytes);
        EXPECT_EQ(pc, 0x100 + item.advance);
        // A fill with a known count never clears pcKnown, not even when it fails.
        EXPECT_TRUE(state.pcKnown);
    }
}

TEST_F(DataDirectiveTest, CertainFillWithoutBothFlagsAdvancesWithoutWriting) {
    setFlags(true, false);
    // With only one flag set, 3 halves still advance pc by 6. The zero-count diagnostic is still
    // returned, with no advance.
    EXPECT_EQ(run(SLOT_DCH, Operands().number(3).number(1)), 0);
    setFlags(false, true);
    EXPECT_EQ(run(SLOT_DCB, Operands().number(0).number(1)), DIAG_ZERO_SIZED_STRING);
    EXPECT_EQ(pc, 6u);
    EXPECT_EQ(written(), Bytes{});
}

struct UncertainFillCase {
    const char* name;
    int slot;
    Operands operands;
    // The index of the first operand whose value is not known yet. Operands are numbered from 1,
    // so 1 marks the count and 2 the fill value.
    std::uint16_t firstUncertain;
    DiagnosticCode code;
    std::uint32_t advance;
    bool pcKnownAfter;
};

TEST_F(DataDirectiveTest, UncertainFillsWriteNothing) {
    // An unknown count clears pcKnown and leaves pc alone, with no bound check even at 0xFFFFFFFF.
    // An unknown fill value still advances by count times size, so 3 words give 12, and the bound
    // still applies to its count.
    const std::vector<UncertainFillCase> cases = {
        {"unknown count stops the location counter", SLOT_DCB, Operands().number(4).number(0), 1, 0, 0, false},
        {"unknown count is not bounded", SLOT_DCW, Operands().number(0xFFFFFFFF).number(0), 1, 0, 0, false},
        {"unknown fill still advances", SLOT_DCB, Operands().number(4).number(0), 2, 0, 4, true},
        {"unknown fill of words", SLOT_DCW, Operands().number(3).number(0), 2, 0, 12, true},
        {"unknown fill with zero count stays silent", SLOT_DCH, Operands().number(0).number(0), 2, 0, 0, true},
        {"unknown fill with a count too large", SLOT_DCH, Operands().number(0x2000001).number(0), 2,
         DIAG_FILL_TOO_LARGE, 0, true},
        {"types are checked first", SLOT_DCB, Operands().reg(T0).number(0), 1, DIAG_WRONG_PARAMETER_TYPE, 0,
         true},
    };
    for (auto item : cases) {
        SCOPED_TRACE(item.name);
        pc = 0x40;
        // The flags are set again on every case, because an earlier case may have cleared pcKnown
        // and the loop does not rebuild the fixture.
        setFlags(true, false);
        state.firstUncertainOperand = item.firstUncertain;
        EXPECT_EQ(run(item.slot, item.operands, false), item.code);
        EXPECT_EQ(pc, 0x40 + item.advance);
        EXPECT_EQ(state.pcKnown, item.pcKnownAfter);
        EXPECT_EQ(written(), Bytes{});
    }
}

struct BoundCase {
    int slot;
    std::uint32_t count;
    DiagnosticCode code;
};

TEST_F(DataDirectiveTest, FillsAboveTheLargestCartridgeAreRejectedBeforeWriting) {
    // The limit is 0x4000000 bytes for every unit. So 0x4000000 bytes, 0x2000000 halves or
    // 0x1000000 words pass, and one more of each fails. Counts whose byte size overflows must
    // still fail.
    const BoundCase cases[] = {
        {SLOT_DCB, 0x4000000, 0},           {SLOT_DCB, 0x4000001, DIAG_FILL_TOO_LARGE},
        {SLOT_DCH, 0x2000000, 0},           {SLOT_DCH, 0x2000001, DIAG_FILL_TOO_LARGE},
        {SLOT_DCW, 0x1000000, 0},           {SLOT_DCW, 0x1000001, DIAG_FILL_TOO_LARGE},
        {SLOT_DCB, 0xFFFFFFFF, DIAG_FILL_TOO_LARGE},
        // Sizes that wrap to 0 in 32 bits.
        {SLOT_DCH, 0x80000000, DIAG_FILL_TOO_LARGE}, {SLOT_DCW, 0x40000000, DIAG_FILL_TOO_LARGE},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << item.slot << " count " << item.count);
        for (bool allKnown : {false, true}) {
            // Accepted counts are only measured here; one full-size write is tested below.
            if (item.code == 0 && allKnown) continue;
            pc = 0;
            setFlags(true, allKnown);
            EXPECT_EQ(run(item.slot, Operands().number(item.count).number(0xAB)), item.code);
            EXPECT_EQ(pc, item.code == 0 ? 0x4000000u : 0u);
            // Nothing may be written, even for rejected counts when both flags are set.
            EXPECT_EQ(output.position(), 0u);
        }
    }
}

TEST_F(DataDirectiveTest, FillOfTheLargestCartridgeIsWrittenWhole) {
    EXPECT_EQ(run(SLOT_DCW, Operands().number(0x1000000).number(0xA1B2C3D4)), 0);
    EXPECT_EQ(pc, 0x4000000u);
    // Flushing first makes file_size see every buffered byte.
    output.flushedHandle();
    ASSERT_EQ(std::filesystem::file_size(outputPath), 0x4000000u);
    std::string expected;
    // Each chunk is 0x4000 copies of the word, 65536 bytes, so 1024 chunks cover the file. Only
    // the first wrong chunk is reported.
    for (int i = 0; i < 0x4000; ++i) expected += "\xA1\xB2\xC3\xD4";
    std::ifstream in(outputPath, std::ios::binary);
    std::string chunk(expected.size(), '\0');
    for (std::uint32_t offset = 0; offset < 0x4000000; offset += chunk.size()) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (chunk != expected) {
            ADD_FAILURE() << "wrong fill in the chunk at " << offset;
            break;
        }
    }
}

// Runs a test with the current directory moved into the test's own directory.
class IncbinTest : public DirectiveTest {
protected:
    // Moves into the test directory, so incbin's current-directory lookup sees files placed in
    // dir. The program directory is dir/prog, with the trailing slash stored as part of the path.
    void SetUp() override {
        DirectiveTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::filesystem::create_directory(dir / "prog");
        state.programDirectory = (dir / "prog").string() + "/";
    }
    void TearDown() override {
        // The old directory is restored before the base TearDown removes dir, so the process is
        // not left inside a deleted directory.
        std::filesystem::current_path(previous);
        DirectiveTest::TearDown();
    }
    // A file's content, or a directory of that name, or nothing.
    void place(const std::filesystem::path& path, const std::optional<std::string>& content) {
        // Nothing is placed for nullopt, and the text "<dir>" makes a directory instead of a file.
        if (!content) return;
        if (*content == "<dir>")
            std::filesystem::create_directory(path);
        else
            writeFile(path, *content);
    }
    std::filesystem::path previous;
};

struct IncbinCase {
    const char* name;
    std::optional<std::string> here;
    std::optional<std::string> inProgramDirectory;
    DiagnosticCode code;
    std::string expected;
};

TEST_F(IncbinTest, LooksInTheCurrentDirectoryThenBesideTheProgram) {
    // A directory of the right name does not count as found, so the lookup moves on to the program
    // directory. An empty file is found and adds nothing.
    const IncbinCase cases[] = {
        {"only here", "here", std::nullopt, 0, "here"},
        {"only beside the program", std::nullopt, "prog", 0, "prog"},
        {"both: current directory wins", "here", "prog", 0, "here"},
        {"neither", std::nullopt, std::nullopt, DIAG_FILE_NOT_FOUND, ""},
        {"directory here, file beside the program", "<dir>", "prog", 0, "prog"},
        {"directories in both places", "<dir>", "<dir>", DIAG_FILE_NOT_FOUND, ""},
        {"empty file", "", std::nullopt, 0, ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        TearDown();
        SetUp();
        place(dir / "data.bin", item.here);
        place(dir / "prog" / "data.bin", item.inProgramDirectory);
        pc = 0x1000;
        EXPECT_EQ(run(SLOT_INCBIN, Operands().string("data.bin")), item.code);
        EXPECT_EQ(written(), Bytes(item.expected.begin(), item.expected.end()));
        EXPECT_EQ(pc, 0x1000 + item.expected.size());
    }
}

TEST_F(IncbinTest, NameIsTakenExactlyAsWritten) {
    writeFile(dir / "data.bin", "x");
    // Names are used exactly as given: not trimmed, not given an extension, and not matched in a
    // different case. An empty name is also not found.
    for (const char* name : {"data", " data.bin", "data.bin ", "DATA.BIN", ""}) {
        SCOPED_TRACE(::testing::Message() << "'" << name << "'");
        EXPECT_EQ(run(SLOT_INCBIN, Operands().string(name)), DIAG_FILE_NOT_FOUND);
    }
    EXPECT_EQ(pc, 0u);
    EXPECT_EQ(written(), Bytes{});
}

TEST_F(IncbinTest, CopiesFilesLargerThanOneBufferUnchanged) {
    std::string content;
    // The 2500 bytes mix i * 7 with i / 256, so the content does not repeat in a way that could
    // hide a misplaced block.
    for (int i = 0; i < 2500; ++i) content.push_back(static_cast<char>(i * 7 + i / 256));
    writeFile(dir / "big.bin", content);
    EXPECT_EQ(run(SLOT_INCBIN, Operands().string("big.bin")), 0);
    EXPECT_EQ(written(), Bytes(content.begin(), content.end()));
    EXPECT_EQ(pc, 2500u);
}

TEST_F(IncbinTest, MeasuresWithoutWritingUnlessBothFlagsHold) {
    writeFile(dir / "data.bin", "12345");
    setFlags(false, true);
    EXPECT_EQ(run(SLOT_INCBIN, Operands().string("data.bin")), 0);
    setFlags(true, false);
    EXPECT_EQ(run(SLOT_INCBIN, Operands().string("data.bin"), false), 0);
    // Both runs measure the 5-byte file, adding 5 + 5 to pc while writing nothing.
    EXPECT_EQ(pc, 10u);
    EXPECT_EQ(written(), Bytes{});
}

TEST_F(IncbinTest, RejectsOperandsThatAreNotStrings) {
    // A file named "5" exists, so the number operand must fail on its type and not on a failed
    // lookup.
    writeFile(dir / "5", "x");
    EXPECT_EQ(run(SLOT_INCBIN, Operands().number(5)), DIAG_WRONG_PARAMETER_TYPE);
    EXPECT_EQ(run(SLOT_INCBIN, Operands().reg(T0)), DIAG_WRONG_PARAMETER_TYPE);
    EXPECT_EQ(pc, 0u);
    EXPECT_EQ(written(), Bytes{});
}

}  // namespace
}  // namespace vortel::testing
