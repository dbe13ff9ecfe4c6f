#pragma once
// The port traffic an upload to a V64jr must produce, written down step by step
// from the unit's protocol, in the token format of PortTranscript. Tests compare
// it with what the simulated ports saw. Strings are built with append, as GCC 12
// warns wrongly about operator+ on short strings.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "rom/v64jr_upload.h"

namespace vortel::testing {

// What happens to one block at the unit: how many attempts it rejects, and
// which word (0..255) of it reads back wrong at every attempt (-1: none).
struct BlockFate {
    int rejections = 0;
    int wrongWord = -1;
};

class ExpectedTraffic {
public:
    // Blocks are keyed by their file offset.
    using Fates = std::map<std::uint32_t, BlockFate>;

    ExpectedTraffic& port(std::uint16_t base) {
        char text[8];
        std::snprintf(text, sizeof text, "@%X", base);
        return token(text);
    }
    ExpectedTraffic& print(const std::string& text) {
        for (char c : text) printed_ += c == '\n' ? "\\n" : c == '\a' ? "\\a" : std::string(1, c);
        return *this;
    }
    ExpectedTraffic& control(std::uint8_t value) { return token(std::string("C").append(hex(value))); }
    ExpectedTraffic& select(int reg) { return control(0x05).token(std::string("A").append(std::to_string(reg))); }
    ExpectedTraffic& writeRegister(int reg, std::uint8_t value) {
        return select(reg).control(0x01).token(std::string("D").append(hex(value)));
    }
    ExpectedTraffic& readRegister(int reg) { return select(reg).control(0x00).token("r"); }
    ExpectedTraffic& enable() {
        return token("S01").writeRegister(6, 0x0A).writeRegister(7, 0x05).writeRegister(5, 0x00);
    }
    ExpectedTraffic& disable() {
        return writeRegister(5, 0x00).writeRegister(7, 0x00).writeRegister(6, 0x00).control(0x04);
    }

    // The probe of a port with a working unit.
    ExpectedTraffic& probe() {
        enable();
        for (int i = 0; i < 4; ++i) writeRegister(3 - i, PROBE_PATTERN[i]);
        for (int i = 0; i < 4; ++i) readRegister(3 - i);
        return disable();
    }

    // A whole upload of an image of `size` bytes on the port at `base`, whose
    // unit answers the probe.
    ExpectedTraffic& upload(std::uint16_t base, std::uint32_t size, const Fates& fates = {}) {
        port(base).probe().enable().select(3).control(0x00);
        const std::uint32_t chunks = size / UPLOAD_CHUNK;
        for (std::uint32_t page = 0; page < UPLOAD_MAX_PAGES; ++page) {
            if (2 * page >= chunks) {
                print("\n");
                return disable();
            }
            print(".");
            if (!halfPage(page, HALF_PAGE_FIRST, fates) || 2 * page + 1 >= chunks) {
                print("download error !!!\n");
                return *this;
            }
            print(".");
            if (!halfPage(page, HALF_PAGE_SECOND, fates)) {
                print("download error !!!\n");
                return *this;
            }
        }
        print("\n");
        return disable().disable();
    }

    std::string text() const {
        std::string all = text_;
        if (!printed_.empty()) all.append(" \"").append(printed_).append("\"");
        return all.empty() ? all : all.substr(1);
    }

private:
    static std::string hex(unsigned value) {
        char text[8];
        std::snprintf(text, sizeof text, "%02X", value);
        return text;
    }
    ExpectedTraffic& token(const std::string& text) {
        if (!printed_.empty()) text_.append(" \"").append(printed_).append("\"");
        printed_.clear();
        text_.append(" ").append(text);
        return *this;
    }

    ExpectedTraffic& addressPage(std::uint32_t page) {
        writeRegister(3, static_cast<std::uint8_t>(0x10 | (page >> 8)));
        return writeRegister(2, static_cast<std::uint8_t>(page & 0xFF));
    }

    bool halfPage(std::uint32_t page, std::uint8_t half, const Fates& fates) {
        enable().addressPage(page);
        for (std::uint32_t block = 0; block < UPLOAD_CHUNK / UPLOAD_BLOCK_SIZE; ++block) {
            const std::uint32_t offset =
                page * 2 * UPLOAD_CHUNK + (half != 0 ? UPLOAD_CHUNK : 0) + block * 512;
            const auto found = fates.find(offset);
            BlockFate fate = found == fates.end() ? BlockFate{} : found->second;
            for (int attempts = UPLOAD_BLOCK_ATTEMPTS;;) {
                sendBlock(block, half, fate.wrongWord);
                if (fate.rejections == 0) break;
                --fate.rejections;
                --attempts;
                control(0x0B).print("*").enable().addressPage(page);
                if (attempts == 0) return false;
            }
        }
        return true;
    }

    // The words read back stop right after the first wrong one.
    ExpectedTraffic& readBack(int firstWord, int wrongWord) {
        const int wrong = wrongWord - firstWord;
        return token(std::string("R").append(std::to_string(wrong >= 0 && wrong < 4 ? wrong + 1 : 4)));
    }

    void sendBlock(std::uint32_t block, std::uint8_t half, int wrongWord) {
        const auto address = static_cast<std::uint8_t>(2 * block | half);
        writeRegister(1, address).writeRegister(0, 0x00).select(4).control(0x01);
        token("W256").control(0x00).readBack(0, wrongWord);
        if (wrongWord < 0 || wrongWord > 3) {
            writeRegister(1, static_cast<std::uint8_t>(address | 1)).writeRegister(0, 0xF8);
            select(4).control(0x00).readBack(252, wrongWord);
        }
        readRegister(0);
    }

    std::string text_;
    std::string printed_;
};

}  // namespace vortel::testing
