// Addresses, lengths and bytes as --dump and --expect take them, and the dump's text.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "n64shot/memory_request.h"

namespace vortel::emulator {
namespace {

// One address and the RDRAM offset rdramOffset should give for it, or nullopt where the address
// reaches no RDRAM byte.
struct AddressCase {
    std::uint32_t address;
    std::optional<std::uint32_t> offset;
};

// Physical addresses and the KSEG0 and KSEG1 windows all map onto the same 4 MB. For example,
// 0x803FFFFF and 0xA03FFFFF both give 0x3FFFFF, while 0x00400000, 0x80400000 and 0xA0400000, each
// one byte past its window's 4 MB, give nothing.
TEST(RdramOffset, PhysicalKseg0AndKseg1WithinFourMegabytes) {
    const AddressCase cases[] = {
        {0x00000000, 0x000000}, {0x003FFFFF, 0x3FFFFF}, {0x00400000, std::nullopt},
        {0x10000000, std::nullopt}, // cartridge space, not RDRAM
        {0x7FFFFFFF, std::nullopt}, {0x80000000, 0x000000}, {0x80200000, 0x200000},
        {0x803FFFFF, 0x3FFFFF},     {0x80400000, std::nullopt}, // the Expansion Pak's half
        {0x9FFFFFFF, std::nullopt}, {0xA0000000, 0x000000},     {0xA03FFFFF, 0x3FFFFF},
        {0xA0400000, std::nullopt}, {0xA4000000, std::nullopt}, // the RSP's memory
        {0xC0000000, std::nullopt}, {0xFFFFFFFF, std::nullopt},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(rdramOffset(c.address), c.offset) << std::hex << c.address;
}

// The text, the inclusive upper bound passed to parseNumber, and the value it should return, or
// nullopt where the text must be refused.
struct NumberCase {
    const char* text;
    std::uint64_t maximum;
    std::optional<std::uint64_t> value;
};

// A leading zero stays decimal ("010" is 10), and the 0x or 0X prefix takes digits of either case.
// The bound is inclusive: 4294967295 passes at MAX32 and 4294967296 fails. A value one past the
// uint64 range is refused rather than wrapped. A sign, a space, a stray character or a bare "0x"
// is refused.
TEST(ParseNumber, DecimalOrHexAfter0xUpToTheMaximum) {
    constexpr std::uint64_t MAX32 = 0xFFFFFFFF;
    constexpr std::uint64_t MAX64 = std::numeric_limits<std::uint64_t>::max();
    const NumberCase cases[] = {
        {"0", MAX32, 0},
        {"10", MAX32, 10},
        {"010", MAX32, 10}, // no octal
        {"0x10", MAX32, 16},
        {"0X1f", MAX32, 31},
        {"0xFFFFFFFF", MAX32, MAX32},
        {"4294967295", MAX32, MAX32},
        {"4294967296", MAX32, std::nullopt},
        {"0x100000000", MAX32, std::nullopt},
        {"18446744073709551615", MAX64, MAX64},
        {"18446744073709551616", MAX64, std::nullopt},
        {"", MAX32, std::nullopt},
        {"0x", MAX32, std::nullopt},
        {"-1", MAX32, std::nullopt},
        {"+1", MAX32, std::nullopt},
        {"1a", MAX32, std::nullopt},
        {"$10", MAX32, std::nullopt},
        {" 1", MAX32, std::nullopt},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(parseNumber(c.text, c.maximum), c.value) << "'" << c.text << "'";
}

// The first colon ends the address and the second ends the length, and everything after that is
// the file name. 4194303 is 0x3FFFFF, so its one byte ends exactly at the 4 MB limit. range keeps
// the address as written and the RDRAM offset it maps to.
TEST(ParseDump, AddressLengthAndAnOptionalFile) {
    DumpRequest dump;
    ASSERT_EQ(parseDump("0x80200000:0x20", dump), "");
    EXPECT_EQ(dump.range.address, 0x80200000u);
    EXPECT_EQ(dump.range.offset, 0x200000u);
    EXPECT_EQ(dump.range.length, 32u);
    EXPECT_EQ(dump.file, "");

    DumpRequest toFile;
    ASSERT_EQ(parseDump("4194303:1:out/a:b.bin", toFile), "") << "the last byte of RDRAM";
    EXPECT_EQ(toFile.range.offset, 0x3FFFFFu);
    EXPECT_EQ(toFile.file, "out/a:b.bin") << "the file name is the rest, colons and all";
}

// A text and the start of the error message expected for it; an empty error means the text must
// parse.
struct BadText {
    const char* text;
    const char* error;
};

TEST(ParseDump, SaysWhatIsWrong) {
    // The address is checked for its shape and its window first, then the length on its own: 0,
    // empty, or more than 0x400000 is refused. Last comes the span: 0x803FFFF0 is offset 0x3FFFF0,
    // and 17 bytes from there end at 0x400001, one past the limit. "0:0x400000" covers all of
    // RDRAM and passes.
    const BadText cases[] = {
        {"0x80200000", "give ADDR:LENGTH or ADDR:LENGTH:FILE"},
        {"0x80200000:16:", "no file name after the second ':'"},
        {"start:16", "bad address 'start'"},
        {"0x80400000:16", "bad address 0x80400000: RDRAM is 4 MB"},
        {"0xC0000000:16", "bad address 0xC0000000"},
        {"0x80200000:0", "bad length '0'"},
        {"0x80200000:", "bad length ''"},
        {"0:0x400001", "bad length '0x400001'"},
        {"0x803FFFF0:17", "bad address: 17 bytes from 0x803FFFF0 run past the end of RDRAM"},
        {"0:0x400000", ""},
    };
    for (const BadText& c : cases) {
        DumpRequest dump;
        const std::string error = parseDump(c.text, dump);
        // rfind(prefix, 0) == 0 tests that the error starts with the prefix, and an empty prefix
        // would match any message, so success cases check for an empty error instead.
        if (*c.error == '\0')
            EXPECT_EQ(error, "") << c.text;
        else
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
}

// Each byte is two hex digits, and the first byte is at the lowest address. The range length is
// the byte count, 4 for "0000002a".
TEST(ParseExpectation, BytesInAddressOrderWithOrWithoutBlanks) {
    Expectation packed;
    ASSERT_EQ(parseExpectation("0xA0300000=0000002a", packed), "");
    EXPECT_EQ(packed.range.offset, 0x300000u);
    EXPECT_EQ(packed.range.length, 4u);
    EXPECT_EQ(packed.bytes, (std::vector<std::uint8_t>{0, 0, 0, 0x2a}));

    Expectation spaced;
    ASSERT_EQ(parseExpectation("0xA0300000=00 00 00 2A", spaced), "") << "as a dump line shows them";
    EXPECT_EQ(spaced.bytes, packed.bytes);

    // "abc" has an odd number of digits, "0 0" has one-digit bytes, and "0x2a" carries a prefix.
    // 0x803FFFFE is offset 0x3FFFFE, and 3 bytes from there end at 0x400001.
    const BadText cases[] = {
        {"0x80300000", "give ADDR=HEXBYTES"},
        {"0x80300000=", "bad bytes ''"},
        {"0x80300000=abc", "bad bytes 'abc'"},
        {"0x80300000=0 0", "bad bytes '0 0'"},
        {"0x80300000=0x2a", "bad bytes '0x2a'"},
        {"0x80300000=zz", "bad bytes 'zz'"},
        {"0x90000000=00", "bad address 0x90000000"},
        {"0x803FFFFE=000000", "bad address: 3 bytes from 0x803FFFFE run past the end of RDRAM"},
    };
    for (const BadText& c : cases) {
        Expectation expectation;
        const std::string error = parseExpectation(c.text, expectation);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
}

// Each line starts with the address as eight lowercase hex digits and holds up to 16 bytes, and
// each following line's address is 16 higher. So 20 bytes from 0x80200008 give a full line and a
// line of 4 at 0x80200018. The byte values 0xF0 + i wrap to 00 after ff.
TEST(HexLines, SixteenBytesALineEachWithItsAddress) {
    std::vector<std::uint8_t> bytes(20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0xF0 + i);
    EXPECT_EQ(hexLines(0x80200008, bytes),
              "80200008: f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff\n"
              "80200018: 00 01 02 03\n");
    // The address is printed as given, not reduced to an offset, and zero-padded to eight digits.
    EXPECT_EQ(hexLines(0x3FFFF0, std::vector<std::uint8_t>(16, 0)),
              "003ffff0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
    // The same byte spacing as a dump line, with no address and no newline.
    EXPECT_EQ(hexBytes({0x00, 0x12, 0xab}), "00 12 ab");
}

} // namespace
} // namespace vortel::emulator
