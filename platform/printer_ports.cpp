/*
 * Reads the first and second printer port addresses from parport0 and parport1 base-addr files
 * below a directory. The first decimal number in each file is parsed, and 0 stands for an absent
 * port.
 */
#include "platform/printer_ports.h"

#include <cstdio>

namespace vortel {

namespace {

// A base-addr file holds two short numbers; anything longer is not one.
constexpr std::size_t BASE_ADDR_READ_LIMIT = 64;

std::uint16_t readBaseAddressFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    // Only the first 64 bytes are read; the file needs no terminating NUL because the view carries
    // the length.
    char text[BASE_ADDR_READ_LIMIT];
    const std::size_t length = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    return parseBaseAddress(std::string_view(text, length));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::uint16_t parseBaseAddress(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
        value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
        // The check runs on each digit, so the value cannot overflow: "65536" returns 0 at its
        // last digit.
        if (value > 0xFFFF) return 0;
    }
    // Empty or blank-only text has no digits and gives 0.
    if (digits == 0) return 0;
    // The number must end at a blank or at the text's end: "888 889" gives 888, but "0x378" gives
    // 0.
    if (at < text.size() && !isBlank(text[at])) return 0;
    return static_cast<std::uint16_t>(value);
}

PrinterPortTable ParportPrinterPorts::read() {
    PrinterPortTable table;
    table.first = readBaseAddressFile(directory_ + "/parport0/base-addr");
    table.second = readBaseAddressFile(directory_ + "/parport1/base-addr");
    return table;
}

}  // namespace vortel
