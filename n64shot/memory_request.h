#pragma once
// Addresses, dumps and expectations of RDRAM, as the command line gives them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortel::emulator {

// A stretch of RDRAM. `address` is the one the user gave (physical, KSEG0 or
// KSEG1) and is what messages and dump lines show; `offset` is its place in RDRAM.
struct MemoryRange {
    std::uint32_t address = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct DumpRequest {
    MemoryRange range;
    // Empty: hex lines on standard output; otherwise the raw bytes go to this file.
    std::string file;
};

struct Expectation {
    MemoryRange range;
    std::vector<std::uint8_t> bytes;
};

// A value in decimal or, after 0x, in hex; nothing when the text is anything
// else or the value exceeds `maximum`.
std::optional<std::uint64_t> parseNumber(std::string_view text, std::uint64_t maximum);

// Where `address` lies in RDRAM, if it does.
std::optional<std::uint32_t> rdramOffset(std::uint32_t address);

// Each returns an error message (empty when the text was good).
std::string parseRange(std::string_view address, std::string_view length, MemoryRange& range);
std::string parseDump(std::string_view text, DumpRequest& dump);
std::string parseExpectation(std::string_view text, Expectation& expectation);

// `bytes` as lines of 16, each starting with its address: "80200000: 00 00 12 34 ...".
std::string hexLines(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
// "00 00 12 34".
std::string hexBytes(const std::vector<std::uint8_t>& bytes);

} // namespace vortel::emulator
