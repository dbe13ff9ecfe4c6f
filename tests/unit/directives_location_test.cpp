/*
 * Exercises the location directives and the li, la and move pseudo instructions through the
 * DirectiveTest fixture's run(), then checks the location counter pc, the bytes written, the
 * console text and fields of the shared AssemblyState. Before each call a test sets pc and the two
 * flags with setFlags(pcKnown, allKnown). Loops over cases either rebuild the fixture with
 * TearDown() and SetUp() or reset only the fields they check. The obj scenarios run as ordered
 * steps, because each step depends on the block start, saved counter and saved flag that earlier
 * steps left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directives_fixture.h"
#include "symbols/diagnostics.h"

namespace vortel::testing {
namespace {

using LocationDirectiveTest = DirectiveTest;

// Register numbers as they appear in the fields of the expected words: T0 = 8 is the 08 in
// 0x24081234, and RA = 31 is the 1F in 0x241F0001.
constexpr std::uint32_t ZERO = 0, T0 = 8, T1 = 9, SP = 29, RA = 31;

// Lays out each word most significant byte first, so {0x24081234} gives 24 08 12 34, and n words
// give 4n bytes.
Bytes words(std::initializer_list<std::uint32_t> values) {
    Bytes bytes;
    for (std::uint32_t word : values)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    return bytes;
}

// The byte count also fixes how far pc must advance.
struct PseudoCase {
    const char* name;
    int slot;
    Operands operands;
    Bytes bytes;
};

// The li rows show how the encoding is chosen: only a value from 0x8000 to 0xFFFF takes ori
// (0x3408....), and any other value takes addiu with its low half, so 0x10000 becomes addiu 0. la
// emits lui of the high half, then ori of the low half into the same register. move emits one word
// with funct 0x20: zero as rs, the source as rt and the destination as rd.
TEST_F(LocationDirectiveTest, PseudoInstructionsExpandToFixedWords) {
    const std::vector<PseudoCase> cases = {
        {"li small", SLOT_LI, Operands().reg(T0).number(0x1234), words({0x24081234})},
        {"li largest addiu", SLOT_LI, Operands().reg(T0).number(0x7FFF), words({0x24087FFF})},
        {"li smallest ori", SLOT_LI, Operands().reg(T0).number(0x8000), words({0x34088000})},
        {"li largest ori", SLOT_LI, Operands().reg(T0).number(0xFFFF), words({0x3408FFFF})},
        {"li above a half", SLOT_LI, Operands().reg(T0).number(0x10000), words({0x24080000})},
        {"li -1", SLOT_LI, Operands().reg(T0).number(0xFFFFFFFF), words({0x2408FFFF})},
        {"li -32768", SLOT_LI, Operands().reg(T0).number(0xFFFF8000), words({0x24088000})},
        {"li keeps the low half", SLOT_LI, Operands().reg(T0).number(0x12345678), words({0x24085678})},
        {"li ra", SLOT_LI, Operands().reg(RA).number(1), words({0x241F0001})},
        {"la", SLOT_LA, Operands().reg(T0).number(0x80001234), words({0x3C088000, 0x35081234})},
        {"la all ones into ra", SLOT_LA, Operands().reg(RA).number(0xFFFFFFFF), words({0x3C1FFFFF, 0x37FFFFFF})},
        {"la zero", SLOT_LA, Operands().reg(ZERO).number(0), words({0x3C000000, 0x34000000})},
        {"move", SLOT_MOVE, Operands().reg(T0).reg(T1), words({0x00094020})},
        {"move ra from sp", SLOT_MOVE, Operands().reg(RA).reg(SP), words({0x001DF820})},
    };
    for (auto item : cases) {
        SCOPED_TRACE(item.name);
        TearDown();
        SetUp();
        pc = 0x80000400;
        EXPECT_EQ(run(item.slot, item.operands), 0);
        EXPECT_EQ(written(), item.bytes);
        // pc advances by exactly the bytes emitted: 4 for li and move, 8 for la.
        EXPECT_EQ(pc, 0x80000400 + item.bytes.size());
    }
}

struct PseudoTypeCase {
    const char* name;
    int slot;
    Operands operands;
    std::uint32_t size;
};

// Types are checked whenever allKnown holds, even with pcKnown false, and a rejected instruction
// leaves pc unmoved. With allKnown false and run's third argument false, the same operands pass,
// advance pc by the full size and write nothing.
TEST_F(LocationDirectiveTest, PseudoInstructionTypesAreCheckedOnlyWhileAllIsKnown) {
    const std::vector<PseudoTypeCase> cases = {
        {"li number first", SLOT_LI, Operands().number(5).number(5), 4},
        {"li register value", SLOT_LI, Operands().reg(T0).reg(T1), 4},
        {"li cop0 target", SLOT_LI, Operands().cop0(12).number(1), 4},
        {"la string value", SLOT_LA, Operands().reg(T0).string("x"), 8},
        {"la indirect target", SLOT_LA, Operands().indirect(SP).number(1), 8},
        {"move number source", SLOT_MOVE, Operands().reg(T0).number(5), 4},
        {"move indirect source", SLOT_MOVE, Operands().reg(T0).indirect(SP), 4},
    };
    for (auto item : cases) {
        SCOPED_TRACE(item.name);
        pc = 0x100;
        setFlags(false, true);
        EXPECT_EQ(run(item.slot, item.operands), DIAG_WRONG_PARAMETER_TYPE);
        EXPECT_EQ(pc, 0x100u);
        setFlags(true, false);
        EXPECT_EQ(run(item.slot, item.operands, false), 0);
        EXPECT_EQ(pc, 0x100 + item.size);
        EXPECT_EQ(written(), Bytes{});
    }
}

// Either flag missing is enough to stop writing: li, la and move still advance pc by 4 + 8 + 4 =
// 16.
TEST_F(LocationDirectiveTest, PseudoInstructionsAdvanceWithoutWritingUnlessBothFlagsHold) {
    const std::pair<bool, bool> flagCases[] = {{false, true}, {true, false}};
    for (auto [pcKnown, allKnown] : flagCases) {
        pc = 0;
        setFlags(pcKnown, allKnown);
        EXPECT_EQ(run(SLOT_LI, Operands().reg(T0).number(1)), 0);
        EXPECT_EQ(run(SLOT_LA, Operands().reg(T0).number(1)), 0);
        EXPECT_EQ(run(SLOT_MOVE, Operands().reg(T0).reg(T1)), 0);
        EXPECT_EQ(pc, 16u);
        EXPECT_EQ(written(), Bytes{});
    }
}

// The dw writes its word under the fixture's initial flags. org then changes only pc, never the
// output position, and makes pcKnown true again.
TEST_F(LocationDirectiveTest, OrgMovesTheLocationCounterButNotTheOutput) {
    EXPECT_EQ(run(SLOT_DW, Operands().number(0x11223344)), 0);
    setFlags(false, true);
    EXPECT_EQ(run(SLOT_ORG, Operands().number(0x80000400)), 0);
    EXPECT_EQ(pc, 0x80000400u);
    EXPECT_TRUE(state.pcKnown);
    EXPECT_FALSE(state.originPending);
    EXPECT_EQ(state.origin, 0x80000400u);
    EXPECT_EQ(run(SLOT_ORG, Operands().number(0x80001000)), 0);
    EXPECT_EQ(pc, 0x80001000u);
    EXPECT_EQ(state.origin, 0x80000400u);  // only the first org of the run counts
    EXPECT_EQ(written(), words({0x11223344}));
}

// Whether the address is an uncertain number or a register, org returns no diagnostic here, leaves
// pc alone and leaves the origin pending.
TEST_F(LocationDirectiveTest, OrgWithAnUnknownAddressLosesTheLocationCounter) {
    pc = 0x44;
    for (Operands operands : {Operands().number(0x1000), Operands().reg(T0)}) {
        EXPECT_EQ(run(SLOT_ORG, operands, false), 0);
        EXPECT_EQ(pc, 0x44u);
        EXPECT_FALSE(state.pcKnown);
        EXPECT_TRUE(state.originPending);
    }
}

// With certain operands, each non-number address is a type error for both directives. No block
// opens, and originPending keeps its starting value because nothing here clears it.
TEST_F(LocationDirectiveTest, OrgAndObjRejectAddressesThatAreNotNumbers) {
    for (int slot : {SLOT_ORG, SLOT_OBJ}) {
        for (Operands operands : {Operands().reg(T0), Operands().string("a"), Operands().indirect(SP)}) {
            SCOPED_TRACE(::testing::Message() << "slot " << slot);
            pc = 0x10;
            EXPECT_EQ(run(slot, operands), DIAG_WRONG_PARAMETER_TYPE);
            EXPECT_EQ(pc, 0x10u);
            EXPECT_FALSE(state.inObj);
            EXPECT_TRUE(state.originPending);
        }
    }
}

// certain both sets firstUncertainOperand and is passed to run as its third argument.
struct Step {
    int slot;
    Operands operands;
    bool certain;
    DiagnosticCode code;
    std::uint32_t pc;
    bool pcKnown;
    bool inObj;
};

struct Scenario {
    const char* name;
    std::uint32_t startPc;
    std::vector<Step> steps;
};

// objend sets pc to the counter saved at obj plus the distance covered inside the block, with org
// counted in that distance: in the last scenario, 0x80 + (0x2000 - 0x1000) = 0x1080. objend
// restores the saved pcKnown even with no block open: in the second scenario nothing was saved, so
// it yields false, while in the fifth the uncertain obj had stored true. A nested obj keeps the
// block start but overwrites the saved flag.
TEST_F(LocationDirectiveTest, ObjBlocksKeepTheirBytesInPlaceAndRelocateTheirAddresses) {
    const Operands none;
    const Operands fill40 = Operands().number(0x40).number(0);
    const std::vector<Scenario> scenarios = {
        {"block of 0x40 bytes", 0x80000800, {
            {SLOT_OBJ, Operands().number(0x80100000), true, 0, 0x80100000, true, true},
            {SLOT_DCB, fill40, true, 0, 0x80100040, true, true},
            {SLOT_OBJEND, none, true, 0, 0x80000840, true, false}}},
        {"objend without obj restores the never-saved flag", 0x10, {
            {SLOT_OBJEND, none, true, DIAG_OBJEND_WITHOUT_OBJ, 0x10, false, false},
            {SLOT_ORG, Operands().number(0x20), true, 0, 0x20, true, false}}},
        {"nested obj leaves the open block alone", 0x100, {
            {SLOT_OBJ, Operands().number(0x2000), true, 0, 0x2000, true, true},
            {SLOT_OBJ, Operands().number(0x3000), true, DIAG_NESTED_OBJ, 0x2000, true, true},
            {SLOT_DCB, Operands().number(4).number(0), true, 0, 0x2004, true, true},
            {SLOT_OBJEND, none, true, 0, 0x104, true, false}}},
        {"nested obj overwrites the saved flag", 0x100, {
            {SLOT_OBJ, Operands().number(0x2000), true, 0, 0x2000, true, true},
            {SLOT_ORG, Operands().number(0), false, 0, 0x2000, false, true},
            {SLOT_OBJ, Operands().number(0x3000), true, DIAG_NESTED_OBJ, 0x2000, true, true},
            {SLOT_OBJEND, none, true, 0, 0x100, false, false}}},
        {"obj with an unknown address opens no block", 0x100, {
            {SLOT_OBJ, Operands().number(0x2000), false, 0, 0x100, false, false},
            {SLOT_DCB, Operands().number(4).number(0), true, 0, 0x104, false, false},
            {SLOT_OBJEND, none, true, DIAG_OBJEND_WITHOUT_OBJ, 0x104, true, false}}},
        {"objend restores an unknown location counter", 0, {
            {SLOT_ORG, Operands().number(0), false, 0, 0, false, false},
            {SLOT_OBJ, Operands().number(0x500), true, 0, 0x500, true, true},
            {SLOT_OBJEND, none, true, 0, 0, false, false}}},
        {"org inside obj warns and still moves", 0x80, {
            {SLOT_OBJ, Operands().number(0x1000), true, 0, 0x1000, true, true},
            {SLOT_ORG, Operands().number(0x2000), true, DIAG_ORG_IN_OBJ, 0x2000, true, true},
            {SLOT_OBJEND, none, true, 0, 0x1080, true, false}}},
    };
    for (auto scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        TearDown();
        // Clears inObj and the saved flag, which every scenario expects to start at their
        // defaults.
        state = AssemblyState{};
        SetUp();
        pc = scenario.startPc;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            Step& step = scenario.steps[i];
            SCOPED_TRACE(::testing::Message() << "step " << i);
            // Uncertain steps mark operand 1 as the first uncertain one.
            state.firstUncertainOperand = step.certain ? 0 : 1;
            EXPECT_EQ(run(step.slot, step.operands, step.certain), step.code);
            EXPECT_EQ(pc, step.pc);
            EXPECT_EQ(state.pcKnown, step.pcKnown);
            EXPECT_EQ(state.inObj, step.inObj);
        }
    }
}

// pc ends at 3 because objend returns to 1 + 1 = 2 before the last db.
TEST_F(LocationDirectiveTest, BlockBytesAreWrittenInSourceOrder) {
    EXPECT_EQ(run(SLOT_DB, Operands().number(1)), 0);
    EXPECT_EQ(run(SLOT_OBJ, Operands().number(0x80100000)), 0);
    EXPECT_EQ(run(SLOT_DB, Operands().number(2)), 0);
    EXPECT_EQ(run(SLOT_OBJEND, Operands()), 0);
    EXPECT_EQ(run(SLOT_DB, Operands().number(3)), 0);
    EXPECT_EQ(written(), (Bytes{1, 2, 3}));
    EXPECT_EQ(pc, 3u);
}

TEST_F(LocationDirectiveTest, AnObjLeftOpenCarriesIntoTheNextPass) {
    EXPECT_EQ(run(SLOT_OBJ, Operands().number(0x9000)), 0);
    // The next pass resets only the location counter and the two flags.
    pc = 0;
    setFlags(true, true);
    // The block from the previous pass is still open, so the same obj now counts as nested and
    // leaves pc at 0.
    EXPECT_EQ(run(SLOT_OBJ, Operands().number(0x9000)), DIAG_NESTED_OBJ);
    EXPECT_EQ(pc, 0u);
    EXPECT_EQ(run(SLOT_OBJEND, Operands()), 0);
    EXPECT_EQ(pc, 0u - 0x9000u);  // the stale block's start is subtracted, modulo 2^32
}

// bytesBefore zero bytes go to the output first, so the output position that offset reports can
// differ from pc.
struct ReportCase {
    const char* name;
    int slot;
    Operands operands;
    std::uint32_t pc;
    std::size_t bytesBefore;
    bool pcKnown;
    bool allKnown;
    DiagnosticCode code;
    std::string console;
};

// report prints pc and offset prints the output position, both in lowercase hexadecimal with no
// padding and only when both flags hold. assert prints pc only on a mismatch. With allKnown false
// it neither compares nor checks types, so even a string passes.
TEST_F(LocationDirectiveTest, ReportOffsetAndAssertPrintInHexadecimal) {
    const std::vector<ReportCase> cases = {
        {"report", SLOT_REPORT, Operands(), 0x80000400, 0, true, true, 0, "PC = 0x80000400.\n"},
        {"report zero", SLOT_REPORT, Operands(), 0, 0, true, true, 0, "PC = 0x0.\n"},
        {"report lower case", SLOT_REPORT, Operands(), 0xDEADBEEF, 0, true, true, 0, "PC = 0xdeadbeef.\n"},
        {"report, pc unknown", SLOT_REPORT, Operands(), 0x10, 0, false, true, 0, ""},
        {"report, symbol unknown", SLOT_REPORT, Operands(), 0x10, 0, true, false, 0, ""},
        {"offset at the start", SLOT_OFFSET, Operands(), 0x80000000, 0, true, true, 0, "Offset = 0x0.\n"},
        {"offset after a header", SLOT_OFFSET, Operands(), 0x80000000, 0x1000, true, true, 0,
         "Offset = 0x1000.\n"},
        {"offset lower case", SLOT_OFFSET, Operands(), 0, 0xabc, true, true, 0, "Offset = 0xabc.\n"},
        {"offset, pc unknown", SLOT_OFFSET, Operands(), 0, 4, false, true, 0, ""},
        {"offset, symbol unknown", SLOT_OFFSET, Operands(), 0, 4, true, false, 0, ""},
        {"assert holds", SLOT_ASSERT, Operands().number(0x80000400), 0x80000400, 0, true, true, 0, ""},
        {"assert fails", SLOT_ASSERT, Operands().number(0x80000400), 0x80000404, 0, true, true,
         DIAG_ASSERT_FAILED, "PC = 0x80000404.\n"},
        {"assert at zero fails", SLOT_ASSERT, Operands().number(4), 0, 0, true, true, DIAG_ASSERT_FAILED,
         "PC = 0x0.\n"},
        {"assert, pc unknown", SLOT_ASSERT, Operands().number(1), 0, 0, false, true, 0, ""},
        {"assert, symbol unknown", SLOT_ASSERT, Operands().number(1), 0, 0, true, false, 0, ""},
        {"assert register", SLOT_ASSERT, Operands().reg(T0), 8, 0, true, true, DIAG_WRONG_PARAMETER_TYPE, ""},
        {"assert string, symbol unknown", SLOT_ASSERT, Operands().string("x"), 8, 0, true, false, 0, ""},
    };
    for (auto item : cases) {
        SCOPED_TRACE(item.name);
        TearDown();
        SetUp();
        console.str("");
        output.write(std::string(item.bytesBefore, '\0').data(), item.bytesBefore);
        pc = item.pc;
        setFlags(item.pcKnown, item.allKnown);
        EXPECT_EQ(run(item.slot, item.operands), item.code);
        EXPECT_EQ(console.str(), item.console);
        // None of these directives moves pc or adds to the output.
        EXPECT_EQ(pc, item.pc);
        EXPECT_EQ(output.position(), item.bytesBefore);
    }
}

// report's hexadecimal formatting does not stay on the console stream, so 42 still prints in
// decimal.
TEST_F(LocationDirectiveTest, ConsolePrintsDecimalAgainAfterAReport) {
    pc = 0x20;
    EXPECT_EQ(run(SLOT_REPORT, Operands()), 0);
    console << 42;
    EXPECT_EQ(console.str(), "PC = 0x20.\n42");
}

struct WatchCase {
    const char* name;
    Operands operands;
    bool pcKnown;
    bool allKnown;
    DiagnosticCode code;
    bool enabled;
};

// A register is a type error only while allKnown holds. In every other failing case the watch
// stays as it was reset.
TEST_F(LocationDirectiveTest, WatchIsSetOnlyWhileBothFlagsHold) {
    const std::vector<WatchCase> cases = {
        {"set", Operands().number(0x80000404), true, true, 0, true},
        {"pc unknown", Operands().number(0x80000404), false, true, 0, false},
        {"symbol unknown", Operands().number(0x80000404), true, false, 0, false},
        {"register", Operands().reg(T0), true, true, DIAG_WRONG_PARAMETER_TYPE, false},
        {"register, symbol unknown", Operands().reg(T0), true, false, 0, false},
    };
    for (auto item : cases) {
        SCOPED_TRACE(item.name);
        // The fixture is not rebuilt between cases, so a watch set by one case would otherwise
        // carry over.
        state.watchEnabled = false;
        state.watchAddress = 0;
        setFlags(item.pcKnown, item.allKnown);
        EXPECT_EQ(run(SLOT_WATCH, item.operands), item.code);
        EXPECT_EQ(state.watchEnabled, item.enabled);
        EXPECT_EQ(state.watchAddress, item.enabled ? 0x80000404u : 0u);
    }
}

// A watch run while allKnown is false neither clears nor replaces an enabled watch, but the next
// one run under both flags overwrites the address.
TEST_F(LocationDirectiveTest, WatchStaysOnceSet) {
    EXPECT_EQ(run(SLOT_WATCH, Operands().number(0x80000404)), 0);
    setFlags(true, false);
    EXPECT_EQ(run(SLOT_WATCH, Operands().number(0x10)), 0);
    EXPECT_TRUE(state.watchEnabled);
    EXPECT_EQ(state.watchAddress, 0x80000404u);
    setFlags(true, true);
    EXPECT_EQ(run(SLOT_WATCH, Operands().number(0x10)), 0);
    EXPECT_EQ(state.watchAddress, 0x10u);
}

}  // namespace
}  // namespace vortel::testing
