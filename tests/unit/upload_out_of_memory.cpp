// The upload without its transfer buffer: after the probe and the start of the
// transfer it prints "Error: Out of memory." with no line end and ends the whole
// program with status 1. A program of its own, as it replaces operator new.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "platform/printer_ports.h"
#include "rom/v64jr_upload.h"
#include "tests/support/simulated_v64jr.h"
#include "tests/support/v64jr_traffic.h"

namespace {

// Armed only in the child process of the death test.
bool failTransferBuffer = false;

// What the child leaves behind when the upload ends it: the traffic and the
// unit's faults, written on the way out by an exit handler.
struct ExitReport {
    const vortel::testing::SimulatedPortBus* bus = nullptr;
    const vortel::testing::SimulatedV64jr* unit = nullptr;
    std::string path;
};
ExitReport exitReport;

void writeExitReport() {
    std::ofstream out(exitReport.path);
    out << exitReport.bus->transcriptText() << '\n';
    for (const std::string& fault : exitReport.unit->faults()) out << fault << '\n';
}

}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (failTransferBuffer && size == vortel::UPLOAD_CHUNK) return nullptr;
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace vortel {
namespace {

using testing::ExpectedTraffic;
using testing::SimulatedPortBus;
using testing::SimulatedV64jr;
using testing::TranscriptConsole;

constexpr std::uint16_t LPT1 = 0x378;

TEST(UploadOutOfMemory, EndsTheProgramRightAfterTheMessage) {
    std::string pattern = (std::filesystem::temp_directory_path() / "oom-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path directory = pattern;
    const std::string image = (directory / "image.bin").string();
    std::ofstream(image, std::ios::binary) << std::string(64 * 1024, '\x3C');
    exitReport.path = (directory / "report.txt").string();

    EXPECT_EXIT(
        {
            SimulatedV64jr unit;
            SimulatedPortBus bus;
            bus.attachUnit(LPT1, unit);
            TranscriptConsole console(bus.transcript());
            FixedPrinterPorts ports({LPT1, 0});
            exitReport.bus = &bus;
            exitReport.unit = &unit;
            std::atexit(writeExitReport);
            failTransferBuffer = true;
            uploadToV64jr(image, bus, ports, console);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "");

    std::ifstream in(exitReport.path);
    const std::string report(std::istreambuf_iterator<char>(in), {});
    const std::string traffic = ExpectedTraffic()
                                    .port(LPT1)
                                    .probe()
                                    .enable()
                                    .select(3)
                                    .control(0x00)
                                    .print("Error: Out of memory.")
                                    .text();
    // The traffic, and no fault of the unit after it.
    EXPECT_EQ(report, traffic + "\n");
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace vortel
