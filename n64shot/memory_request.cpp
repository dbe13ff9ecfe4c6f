/*
 * Turns command-line text into checked stretches of RDRAM and formats bytes as hex. parseRange
 * joins parseNumber and rdramOffset and checks that the whole stretch fits. parseDump and
 * parseExpectation split their option text and hand the address and length to it. hexLines and
 * hexBytes print the same two-digit, blank-separated form that parseHexBytes reads back.
 */
#include "n64shot/memory_request.h"

#include <cstdio>
#include <limits>

#include "n64shot/console_run.h"

namespace vortel::emulator {

namespace {

// Drops the three segment bits, so 0x80001234 and 0xA0001234 both give offset 0x1234.
constexpr std::uint32_t SEGMENT_MASK = 0x1FFFFFFF;
constexpr std::uint32_t KSEG0 = 0x80000000;
constexpr std::uint32_t KSEG2 = 0xC0000000;
constexpr std::size_t BYTES_PER_LINE = 16;
constexpr const char* RDRAM_EXTENT =
    "RDRAM is 4 MB: 0x0 to 0x3FFFFF, 0x80000000 to 0x803FFFFF (KSEG0) or "
    "0xA0000000 to 0xA03FFFFF (KSEG1)";

// Also serves parseNumber for decimal digits, which then rejects any digit at or above the base.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Blanks may separate the bytes, as dump lines show them; not the digits of one byte.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // A digit with no partner fails the whole text: "0 0" fails on the blank.
        if (at + 1 >= text.size())
            return std::nullopt;
        const int high = hexDigit(text[at]);
        const int low = hexDigit(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        at += 2;
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<std::uint64_t> parseNumber(std::string_view text, std::uint64_t maximum) {
    unsigned base = 10;
    // "0x" alone stays decimal and then fails on the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            return std::nullopt;
        // Checked before multiplying, so value never wraps. With maximum 100, "101" stops at 10,
        // since 10 > (100 - 1) / 10 = 9, while "100" passes and gives exactly the maximum.
        if (value > (maximum - static_cast<unsigned>(digit)) / base)
            return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
    }
    return value;
}

std::optional<std::uint32_t> rdramOffset(std::uint32_t address) {
    // KUSEG above the physical RDRAM goes through the TLB, KSEG2 and KSEG3 too.
    if (address >= RDRAM_BYTES && (address < KSEG0 || address >= KSEG2))
        return std::nullopt;
    // Only low physical addresses and those from KSEG0 up to KSEG2 get here. An address in KSEG0
    // or KSEG1 that lies past RDRAM's end fails the next check.
    const std::uint32_t offset = address & SEGMENT_MASK;
    if (offset >= RDRAM_BYTES)
        return std::nullopt;
    return offset;
}

std::string parseRange(std::string_view address, std::string_view length, MemoryRange& range) {
    const auto value = parseNumber(address, std::numeric_limits<std::uint32_t>::max());
    if (!value)
        return "bad address '" + std::string(address) + "': give it in decimal or in hex with 0x";
    range.address = static_cast<std::uint32_t>(*value);
    // The address goes first because the length check needs its offset. On an error, range may
    // already hold the parts that passed.
    const auto offset = rdramOffset(range.address);
    if (!offset)
        return "bad address " + hex32(range.address) + ": " + RDRAM_EXTENT;
    range.offset = *offset;
    const auto count = parseNumber(length, RDRAM_BYTES);
    if (!count || *count == 0)
        return "bad length '" + std::string(length) + "': give 1 to 0x400000 bytes, in decimal "
               "or in hex with 0x";
    range.length = static_cast<std::uint32_t>(*count);
    // Written as a subtraction, since offset is already below RDRAM_BYTES, so no sum can overflow.
    // With 4 MB of RDRAM, offset 0x3FFFF0 and length 0x20 fail because 0x20 > 0x10.
    if (range.length > RDRAM_BYTES - range.offset)
        return "bad address: " + std::to_string(range.length) + " bytes from " +
               hex32(range.address) + " run past the end of RDRAM; " + RDRAM_EXTENT;
    return {};
}

std::string parseDump(std::string_view text, DumpRequest& dump) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return "give ADDR:LENGTH or ADDR:LENGTH:FILE";
    const std::string_view rest = text.substr(colon + 1);
    const std::size_t second = rest.find(':');
    // Everything after the second colon is the file name, colons included; "0x80000000:0x100"
    // leaves file unchanged.
    const std::string_view length = rest.substr(0, second);
    if (second != std::string_view::npos) {
        dump.file = std::string(rest.substr(second + 1));
        if (dump.file.empty())
            return "no file name after the second ':'";
    }
    return parseRange(text.substr(0, colon), length, dump.range);
}

std::string parseExpectation(std::string_view text, Expectation& expectation) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return "give ADDR=HEXBYTES";
    const std::string_view hex = text.substr(equals + 1);
    const auto bytes = parseHexBytes(hex);
    if (!bytes)
        return "bad bytes '" + std::string(hex) +
               "': give two hex digits for each byte, the byte at ADDR first (0000002a)";
    if (bytes->size() > RDRAM_BYTES)
        return "more bytes than RDRAM holds";
    expectation.bytes = *bytes;
    // The length is the decimal byte count, so "0x80000400=0000002a" checks 4 bytes from
    // 0x80000400 against the same bounds as a dump.
    return parseRange(text.substr(0, equals), std::to_string(bytes->size()), expectation.range);
}

std::string hexLines(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char piece[16];
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // address + at is cut to 32 bits. 20 bytes from 0x80200000 give a line of 16 bytes and a
        // line of 4 starting at 80200010.
        if (at % BYTES_PER_LINE == 0) {
            std::snprintf(piece, sizeof piece, "%08x:",
                          static_cast<std::uint32_t>(address + at));
            text += piece;
        }
        std::snprintf(piece, sizeof piece, " %02x", bytes[at]);
        text += piece;
        if (at % BYTES_PER_LINE == BYTES_PER_LINE - 1 || at + 1 == bytes.size())
            text += '\n';
    }
    return text;
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char piece[4];
    for (std::uint8_t byte : bytes) {
        // Only the first byte goes without a leading blank.
        std::snprintf(piece, sizeof piece, text.empty() ? "%02x" : " %02x", byte);
        text += piece;
    }
    return text;
}

} // namespace vortel::emulator
