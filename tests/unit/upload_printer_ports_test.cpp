/*
 * Tests how the upload finds a V64jr through the printer port table, and how that table is read.
 * Each port-search case builds a simulated bus with a unit, an empty port, an unreachable port or
 * no table entry in each of two slots. It then uploads a 64 KB image and checks the result code,
 * the console text, which unit's cartridge got the image, and that the bus and both units logged
 * no faults. The probe tests break or dirty single registers of the unit. The table tests give
 * parseBaseAddress strings and lay out parportN/base-addr files in a scratch directory for
 * ParportPrinterPorts to read.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/printer_ports.h"
#include "rom/v64jr_upload.h"
#include "tests/support/simulated_v64jr.h"

namespace vortel {
namespace {

using testing::SimulatedPortBus;
using testing::SimulatedV64jr;

// Each address is used twice, as the port on the bus and as the table entry; in the parsing tests,
// 888 decimal is 0x378 and 632 is 0x278.
constexpr std::uint16_t LPT1 = 0x378;
constexpr std::uint16_t LPT2 = 0x278;
// Images of two half pages (64 KB) send in full, so a successful upload leaves 2 * HALF_PAGE bytes
// on one cartridge.
constexpr std::size_t HALF_PAGE = 32 * 1024;

class ScratchDirectory {
public:
    // mkdtemp replaces the XXXXXX in place; if it fails, path_ stays empty, the destructor removes
    // nothing, and a test can detect this through path().empty().
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ports-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDirectory() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const std::filesystem::path& path() const { return path_; }

    // Missing parent directories are created first, so nested names such as "parport1/base-addr"
    // work; each call truncates and rewrites the file.
    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

// What is attached at a printer port: 'U' a unit, 'E' nothing, 'X' registers
// out of reach, ' ' no port at that table entry.
struct PortCase {
    const char* name;
    char first;
    char second;
    // Null means the expected text is built in the loop from the unreachable-port message and the
    // outcome.
    const char* printed;
    int result;
    // True when the image is expected on units[1] instead of units[0].
    bool secondUsed;
};

TEST(UploadPortSearch, ProbesTheListedPortsInOrder) {
    // Two progress dots, one per 32 KB half page of the image, then the line end.
    const std::string sent = "..\n";
    const std::string unreachable1 =
        "\nThe registers of the printer port at 0x378 cannot be reached (this needs root on an "
        "x86 machine).\n";
    const std::string noUnit = "\nNo V64jr present!!!\a\n\n";
    // The first listed port wins even when both hold a unit. A first entry of 0 ends the search at
    // once with "No Printer Port Avialable!", and LPT2 is never touched. An unreachable first port
    // prints its message, and the search moves on to the second entry.
    const PortCase cases[] = {
        {"unit on the first port", 'U', ' ', "..\n", 0, false},
        {"no first port", ' ', 'U', "No Printer Port Avialable!\a\n", -1, false},
        {"no port at all", ' ', ' ', "No Printer Port Avialable!\a\n", -1, false},
        {"unit on the second port only", 'E', 'U', "..\n", 0, true},
        {"units on both ports", 'U', 'U', "..\n", 0, false},
        {"no unit anywhere", 'E', 'E', "\nNo V64jr present!!!\a\n\n", -1, true},
        {"first port without unit, no second", 'E', ' ', "\nNo V64jr present!!!\a\n\n", -1,
         false},
        {"first port out of reach", 'X', 'U', nullptr, 0, true},
        {"only port out of reach", 'X', ' ', nullptr, -1, false},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        scratch.write("image.bin", std::string(2 * HALF_PAGE, '\x5A'));
        SimulatedV64jr units[2];
        SimulatedPortBus bus;
        PrinterPortTable table;
        const char kinds[2] = {c.first, c.second};
        const std::uint16_t bases[2] = {LPT1, LPT2};
        for (int i = 0; i < 2; ++i) {
            if (kinds[i] == 'U') bus.attachUnit(bases[i], units[i]);
            if (kinds[i] == 'E') bus.addEmptyPort(bases[i]);
            if (kinds[i] == 'X') bus.addUnreachablePort(bases[i]);
            (i == 0 ? table.first : table.second) = kinds[i] == ' ' ? 0 : bases[i];
        }
        FixedPrinterPorts ports(table);
        std::ostringstream console;
        const int result = uploadToV64jr((scratch.path() / "image.bin").string(), bus, ports, console);
        EXPECT_EQ(result, c.result);
        const std::string expected =
            c.printed != nullptr ? c.printed : unreachable1 + (c.result == 0 ? sent : noUnit);
        EXPECT_EQ(console.str(), expected);
        // At most one cartridge receives the image, and only when the upload returns 0.
        EXPECT_EQ(units[1].cartridge().size(), c.secondUsed && c.result == 0 ? 2 * HALF_PAGE : 0);
        EXPECT_EQ(units[0].cartridge().size(), !c.secondUsed && c.result == 0 ? 2 * HALF_PAGE : 0);
        if (c.first == ' ') {
            EXPECT_EQ(bus.operationsOn(LPT2), 0u);
        }
        // The port out of reach must see no register access at all.
        if (c.first == 'X') {
            EXPECT_EQ(bus.operationsOn(LPT1), 0u);
        }
        EXPECT_EQ(bus.faults(), std::vector<std::string>{});
        EXPECT_EQ(units[0].faults(), std::vector<std::string>{});
        EXPECT_EQ(units[1].faults(), std::vector<std::string>{});
    }
}

TEST(UploadProbe, OnlyTheLowFiveBitsOfRegisterThreeCount) {
    SimulatedV64jr unit;
    // The probe masks register 3 to its low five bits, so set top bits still count as a correct
    // answer.
    unit.setRegister3TopBits(true);
    SimulatedPortBus bus;
    bus.attachUnit(LPT1, unit);
    ScratchDirectory scratch;
    scratch.write("image.bin", std::string(2 * HALF_PAGE, '\x11'));
    FixedPrinterPorts ports({LPT1, 0});
    std::ostringstream console;
    EXPECT_EQ(uploadToV64jr((scratch.path() / "image.bin").string(), bus, ports, console), 0);
    EXPECT_EQ(console.str(), "..\n");
    EXPECT_EQ(unit.faults(), std::vector<std::string>{});
}

// The probe reads registers from 3 down to 0 and stops at the first wrong answer; for example,
// breaking register 1 gives the reads 3, 2, 1 and never 0.
TEST(UploadProbe, StopsAtTheFirstRegisterThatAnswersWrongly) {
    const struct {
        int broken;
        std::vector<int> reads;
    } cases[] = {
        {3, {3}},
        {2, {3, 2}},
        {1, {3, 2, 1}},
        {0, {3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.broken);
        SimulatedV64jr unit;
        unit.breakRegister(c.broken);
        SimulatedPortBus bus;
        bus.attachUnit(LPT1, unit);
        FixedPrinterPorts ports({LPT1, 0});
        std::ostringstream console;
        // The image path is never opened, because the failed probe ends the upload first.
        EXPECT_EQ(uploadToV64jr("unused.bin", bus, ports, console), -1);
        EXPECT_EQ(console.str(), "\nNo V64jr present!!!\a\n\n");
        EXPECT_EQ(unit.registerReads(), c.reads);
        // No disable sequence after a failed probe: the unit stays enabled.
        EXPECT_EQ(unit.disableCount(), 0);
        EXPECT_TRUE(unit.enabled());
        EXPECT_EQ(unit.faults(), std::vector<std::string>{});
    }
}

// Blanks are skipped and the leading decimal number is taken; values above 65535, hex notation, a
// sign, letters or no digits give 0. For example, "  956 1980" yields 956, which is 0x3BC.
TEST(PrinterPortTable, BaseAddressIsTheFirstDecimalNumber) {
    const struct {
        const char* text;
        std::uint16_t base;
    } cases[] = {
        {"888\t1912\n", 0x378},
        {"632\n", 0x278},
        {"  956 1980", 0x3BC},
        {"65535", 0xFFFF},
        {"65536", 0},
        {"99999999999999999999", 0},
        {"", 0},
        {"\n", 0},
        {"0x378", 0},
        {"abc", 0},
        {"-888", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseBaseAddress(c.text), c.base) << '"' << c.text << '"';
    }
}

// parport0 fills the first entry and parport1 the second, while parport2 is ignored. With parport0
// absent, the first entry stays 0 even though parport1 exists.
TEST(PrinterPortTable, ReadsTheFirstTwoParallelPortsOnly) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    EXPECT_EQ(ParportPrinterPorts(scratch.path().string()).read().first, 0);

    scratch.write("parport1/base-addr", "632\t1656\n");
    scratch.write("parport2/base-addr", "956\t1980\n");
    PrinterPortTable table = ParportPrinterPorts(scratch.path().string()).read();
    EXPECT_EQ(table.first, 0);
    EXPECT_EQ(table.second, 0x278);

    scratch.write("parport0/base-addr", "888\t1912\n");
    // Each read() looks at the files again, so the newly written parport0 shows up without a new
    // directory.
    table = ParportPrinterPorts(scratch.path().string()).read();
    EXPECT_EQ(table.first, 0x378);
    EXPECT_EQ(table.second, 0x278);

    // A base-addr that is a directory, or far too long, names no port.
    std::filesystem::remove(scratch.path() / "parport0/base-addr");
    std::filesystem::create_directory(scratch.path() / "parport0/base-addr");
    scratch.write("parport1/base-addr", std::string(100000, '7'));
    // Both entries fall back to 0 here, while the other slot's valid file is left untouched.
    table = ParportPrinterPorts(scratch.path().string()).read();
    EXPECT_EQ(table.first, 0);
    EXPECT_EQ(table.second, 0);
}

}  // namespace
}  // namespace vortel
