// The upload as a step of a whole run: after the ROM finishing, before the
// label header file, and ending the run when it fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "assembler/run_sequence.h"
#include "platform/printer_ports.h"
#include "tests/support/simulated_v64jr.h"
#include "tests/unit/rom_test_support.h"

namespace vortel {
namespace {

using testing::SimulatedPortBus;
using testing::SimulatedV64jr;

// The single port given to the run's printer table; the second entry is 0.
constexpr std::uint16_t LPT1 = 0x378;

// The status is runAssembler's return value. afterChecksum is the exact console text expected
// right after the checksum line. headerWritten tells whether prog.h exists after the run.
struct RunCase {
    const char* name;
    bool unitAttached;
    int status;
    const char* afterChecksum;
    bool headerWritten;
};

// The run assembles a small program with -s and -h. With a unit present, the upload's dots follow
// "Sending" before the header step starts. Without one, the failed upload ends the run with status
// 1, before prog.h is written.
TEST(UploadInARun, SendsTheFinishedImageBeforeTheLabelHeader) {
    const RunCase cases[] = {
        {"unit present", true, 0,
         "Sending................................................................\n"
         "Creating header prog.h . . .\n\n",
         true},
        {"no unit", false, 1, "Sending\nNo V64jr present!!!\a\n\n", false},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDirectory scratch;
        // All files are named relative to the current directory, as are prog.asm, prog.bin, prog.h
        // and temp2.tmp, which are checked below.
        test::writeBytes("header", test::patternBytes(4096, 7));
        std::ofstream("prog.asm") << "start:\n addiu t0, t0, 1\n j start\n nop\n";

        SimulatedV64jr unit;
        SimulatedPortBus bus;
        if (c.unitAttached) bus.attachUnit(LPT1, unit);
        else bus.addEmptyPort(LPT1);
        FixedPrinterPorts printerPorts({LPT1, 0});
        std::ostringstream out;
        FakeTickClock clock;
        NoWaitConsoleKey key;
        RunEnvironment environment{out, clock, key, &bus, &printerPorts};
        EXPECT_EQ(runAssembler({"vortel", "prog", "-s", "-h"}, environment), c.status);

        const std::string printed = out.str();
        const std::string checksumLine = "Calculating checksum . . .\n";
        const std::size_t at = printed.find(checksumLine);
        ASSERT_NE(at, std::string::npos) << printed;
        // Only the stretch directly after the checksum line is compared, so earlier output from
        // the run does not matter.
        EXPECT_EQ(printed.substr(at + checksumLine.size(), std::string(c.afterChecksum).size()),
                  c.afterChecksum);
        EXPECT_EQ(std::filesystem::exists("prog.h"), c.headerWritten);
        if (c.unitAttached) {
            // The cartridge must match prog.bin byte for byte, so the upload sends the finished
            // image; idle means the unit was not left enabled.
            EXPECT_EQ(unit.cartridge(), test::readBytes("prog.bin"));
            EXPECT_TRUE(unit.idle());
        } else {
            // A failed run ends before the statistics and keeps its temporary files.
            EXPECT_TRUE(printed.ends_with(c.afterChecksum)) << printed;
            EXPECT_TRUE(std::filesystem::exists("temp2.tmp"));
        }
        // Checked in both cases; when no unit is attached, it must simply have seen nothing.
        EXPECT_EQ(unit.faults(), std::vector<std::string>{});
        EXPECT_EQ(bus.faults(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace vortel
