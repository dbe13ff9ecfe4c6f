/*
 * Drives uploadToV64jr against a simulated V64jr on a simulated port bus. It checks the result
 * code, the console progress text, the bytes that reach the cartridge, the unit's enable/disable
 * trace and the exact port traffic built by ExpectedTraffic. The Upload fixture owns a temporary
 * directory, the unit, the bus and a console that writes into the bus transcript, so printed marks
 * interleave with port accesses in one text. Table-driven tests call reset() before attaching the
 * unit again for each case. The cases cover image sizes, the 32 MB cap, rejected and retried
 * blocks, words read back wrong, and a missing image.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_ports.h"
#include "rom/v64jr_upload.h"
#include "tests/support/simulated_v64jr.h"
#include "tests/support/v64jr_traffic.h"

namespace vortel {
namespace {

using testing::BlockFate;
using testing::ExpectedTraffic;
using testing::SimulatedPortBus;
using testing::SimulatedV64jr;
using testing::TranscriptConsole;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t LPT1 = 0x378;
constexpr std::uint32_t KB = 1024;
// One dot is printed per 32 KB chunk, so 2 MB gives 64 dots and 32 MB gives 1024.
constexpr std::uint32_t MB = 1024 * KB;

// Bytes that differ from their neighbours, so a swapped or shifted pair shows.
Bytes makeImage(std::uint32_t size) {
    Bytes image(size);
    // The seed mixes in the size, so images of different sizes differ from their first byte.
    std::uint32_t state = 0x12345678u ^ size;
    for (std::uint8_t& byte : image) {
        // Three xorshift32 steps per byte; the byte kept is bits 11 to 18 of the state.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 11);
    }
    return image;
}

std::string dots(std::size_t count) { return std::string(count, '.'); }

std::string join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

class Upload : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "upload-XXXXXX").string();
        // An ASSERT in SetUp ends the test before any case can use an empty directory_.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string writeImage(const Bytes& image) {
        const std::string path = (directory_ / "image.bin").string();
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        return path;
    }

    // Each call wraps the given table in a fresh FixedPrinterPorts, while the fixture's bus and
    // console are reused.
    int upload(const std::string& path, PrinterPortTable table) {
        FixedPrinterPorts ports(table);
        return uploadToV64jr(path, bus, ports, console);
    }

    // The cartridge holds exactly the first `size` bytes of the image.
    void expectCartridgeHolds(const Bytes& image, std::size_t size) {
        // The size is asserted first, so std::equal never walks past the end of the cartridge;
        // callers pass a size no larger than image.size().
        ASSERT_EQ(unit.cartridge().size(), size);
        EXPECT_TRUE(std::equal(unit.cartridge().begin(), unit.cartridge().end(), image.begin()));
    }

    void expectCleanProtocol() {
        EXPECT_EQ(unit.faults(), std::vector<std::string>{});
        EXPECT_EQ(bus.faults(), std::vector<std::string>{});
    }

    // Shows where the traffic first departs from the protocol, not all of it.
    void expectTraffic(const ExpectedTraffic& expected) {
        const std::string seen = bus.transcript().text();
        const std::string wanted = expected.text();
        if (seen == wanted) return;
        // The mismatch covers only the common prefix, so when one text is a prefix of the other,
        // at is the shorter length.
        const auto at = static_cast<std::size_t>(
            std::mismatch(seen.begin(), seen.begin() + std::min(seen.size(), wanted.size()),
                          wanted.begin())
                .first -
            seen.begin());
        // A 300-character window starting up to 150 characters before the first difference.
        const std::size_t from = at > 150 ? at - 150 : 0;
        ADD_FAILURE() << "port traffic differs at character " << at << " of " << wanted.size()
                      << "\n  seen: ..." << seen.substr(from, 300)
                      << "\nwanted: ..." << wanted.substr(from, 300);
    }

    // Each case needs a new unit and bus, or faults, counters and the transcript of earlier cases
    // would carry over.
    void reset() {
        unit = SimulatedV64jr();
        bus = SimulatedPortBus();
        console.clear();
    }

    std::filesystem::path directory_;
    SimulatedV64jr unit;
    SimulatedPortBus bus;
    // The console is declared after bus, so the bus already exists when the console is built from
    // its transcript.
    TranscriptConsole console{bus.transcript()};
};

struct ImageCase {
    std::uint32_t size;
    const char* name;
    std::string printed;
    int result;
    // The number of leading image bytes expected on the cartridge.
    std::uint32_t arrived;
    bool idleAfter;
};

// Whole 64 KB pages always arrive. A trailing partial chunk at a page start is dropped silently:
// 64 KB + 1000 stores 64 KB, prints two dots and succeeds. A page whose second half is missing or
// partial (96 KB, or 96 KB + 100) sends its third half, prints three dots, then fails and leaves
// the unit enabled.
TEST_F(Upload, ImagesOfEverySizeArriveAsFarAsWholeHalfPagesGo) {
    const ImageCase cases[] = {
        {2 * MB, "2 MB", dots(64) + "\n", 0, 2 * MB, true},
        {4 * MB, "4 MB", dots(128) + "\n", 0, 4 * MB, true},
        {0, "empty", "\n", 0, 0, true},
        {64 * KB + 1000, "partial chunk at a page start", dots(2) + "\n", 0, 64 * KB, true},
        {96 * KB, "odd multiple of 32 KB", dots(3) + "download error !!!\n", -1, 96 * KB, false},
        {96 * KB + 100, "partial second half", dots(3) + "download error !!!\n", -1, 96 * KB,
         false},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        bus.attachUnit(LPT1, unit);
        const Bytes image = makeImage(c.size);
        EXPECT_EQ(upload(writeImage(image), {LPT1, 0}), c.result);
        EXPECT_EQ(console.str(), c.printed);
        expectCartridgeHolds(image, c.arrived);
        // Blocks are 512 bytes, so for example 2 MB counts 4096 accepted blocks.
        EXPECT_EQ(unit.acceptedBlocks(), static_cast<int>(c.arrived / 512));
        EXPECT_EQ(unit.rejectedBlocks(), 0);
        EXPECT_EQ(unit.idle(), c.idleAfter);
        EXPECT_EQ(unit.enabled(), !c.idleAfter);
        expectCleanProtocol();
    }
}

TEST_F(Upload, StopsAfter32MegabytesWithoutReadingFurther) {
    bus.attachUnit(LPT1, unit);
    const Bytes image = makeImage(32 * MB + 64 * KB);
    EXPECT_EQ(upload(writeImage(image), {LPT1, 0}), 0);
    // 1024 dots, which is 32 MB / 32 KB; the extra 64 KB is neither sent nor read.
    EXPECT_EQ(console.str(), dots(1024) + "\n");
    expectCartridgeHolds(image, 32 * MB);
    EXPECT_TRUE(unit.idle());
    // The probe's, the one after the last page and the one that ends the upload.
    EXPECT_EQ(unit.disableCount(), 3);
    expectTraffic(ExpectedTraffic().upload(LPT1, 32 * MB + 64 * KB));
    expectCleanProtocol();
}

// Every port access of an upload in order, with the marks among them, while
// the unit rejects blocks or reads words back wrong.
TEST_F(Upload, PortTrafficFollowsTheProtocolAccessByAccess) {
    // The offset of the second half of the first page.
    const std::uint32_t second = 32 * KB;
    const struct {
        const char* name;
        std::uint32_t size;
        ExpectedTraffic::Fates fates;
        int result;
    } cases[] = {
        {"one page", 64 * KB, {}, 0},
        {"empty image", 0, {}, 0},
        {"odd multiple of 32 KB", 96 * KB, {}, -1},
        {"first word reads back wrong", 64 * KB, {{3 * 512, {0, 0}}}, 0},
        {"third word reads back wrong", 64 * KB, {{second + 7 * 512, {0, 2}}}, 0},
        {"fourth word reads back wrong", 64 * KB, {{0, {0, 3}}}, 0},
        {"a word between the read-backs is wrong", 64 * KB, {{512, {0, 100}}}, 0},
        {"first of the last four reads back wrong", 64 * KB, {{63 * 512, {0, 252}}}, 0},
        {"last word reads back wrong", 64 * KB, {{second + 63 * 512, {0, 255}}}, 0},
        {"block rejected twice", 64 * KB, {{second + 5 * 512, {2, -1}}}, 0},
        {"rejected block with a wrong word", 64 * KB, {{5 * 512, {1, 1}}, {6 * 512, {1, 254}}}, 0},
        {"block rejected at every attempt", 64 * KB, {{second + 5 * 512, {40, -1}}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        bus.attachUnit(LPT1, unit);
        // A positive rejection count makes the unit refuse that block that many times; a
        // non-negative wrongWord makes it return that word index wrong when read back.
        for (const auto& [offset, fate] : c.fates) {
            if (fate.rejections > 0) unit.failBlock(offset, fate.rejections);
            if (fate.wrongWord >= 0) unit.returnWrongWord(offset, fate.wrongWord);
        }
        EXPECT_EQ(upload(writeImage(makeImage(c.size)), {LPT1, 0}), c.result);
        expectTraffic(ExpectedTraffic().upload(LPT1, c.size, c.fates));
        expectCleanProtocol();
    }
}

struct RetryCase {
    int failures;
    int result;
    const char* tail;
};

TEST_F(Upload, FailedBlocksAreRetriedUpTo32Attempts) {
    // Block 5 of the second half of page 1: the dots of the four chunks read
    // so far come before its marks.
    const std::uint32_t failingBlock = 64 * KB + 32 * KB + 5 * 512;
    const RetryCase cases[] = {
        {1, 0, "\n"},
        {31, 0, "\n"},
        {32, -1, "download error !!!\n"},
        {100, -1, "download error !!!\n"},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.failures);
        reset();
        bus.attachUnit(LPT1, unit);
        unit.failBlock(failingBlock, c.failures);
        const Bytes image = makeImage(2 * MB);
        EXPECT_EQ(upload(writeImage(image), {LPT1, 0}), c.result);
        // One '*' is printed per rejected attempt, capped at UPLOAD_BLOCK_ATTEMPTS. After a
        // success, the remaining 60 of the 64 dots follow.
        const int marks = std::min(c.failures, UPLOAD_BLOCK_ATTEMPTS);
        const std::string rest = c.result == 0 ? dots(60) : "";
        EXPECT_EQ(console.str(), dots(4) + std::string(marks, '*') + rest + c.tail);
        EXPECT_EQ(unit.rejectedBlocks(), marks);
        if (c.result == 0) {
            expectCartridgeHolds(image, 2 * MB);
            EXPECT_TRUE(unit.idle());
        } else {
            // The unit is left enabled, and nothing after the failing block was sent.
            EXPECT_TRUE(unit.enabled());
            // Everything up to and including the failing block has arrived: failingBlock + 512
            // bytes.
            EXPECT_EQ(unit.cartridge().size(), failingBlock + 512);
        }
        expectCleanProtocol();
    }
}

TEST_F(Upload, EnablesAndDisablesAroundProbeHalfPagesAndRetries) {
    // 64 marks, one per 512-byte block of a 32 KB half page.
    const std::string half(64, 'A');
    const struct {
        const char* name;
        std::uint32_t size;
        std::uint32_t failingBlock;
        std::string trace;
    } cases[] = {
        // Probe, start, then a fresh enable before every half page and every retry.
        {"one page", 64 * KB, 0, join({"EDE", "E", half, "E", half, "D"})},
        {"retried block", 64 * KB, 32 * KB + 3 * 512,
         join({"EDE", "E", half, "E", half.substr(0, 3), "RE", half.substr(3), "D"})},
        {"failed half page", 96 * KB, 0, join({"EDE", "E", half, "E", half, "E", half})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        bus.attachUnit(LPT1, unit);
        if (c.failingBlock != 0) unit.failBlock(c.failingBlock, 1);
        upload(writeImage(makeImage(c.size)), {LPT1, 0});
        EXPECT_EQ(unit.trace(), c.trace);
        expectCleanProtocol();
    }
}

TEST_F(Upload, MissingImageFailsTheUploadAfterTheProbe) {
    bus.attachUnit(LPT1, unit);
    // The probe succeeds first; only then does opening the image fail, so no dots come before the
    // error.
    EXPECT_EQ(upload((directory_ / "absent.bin").string(), {LPT1, 0}), -1);
    EXPECT_EQ(console.str(), "download error !!!\n");
    expectCleanProtocol();
}

}  // namespace
}  // namespace vortel
