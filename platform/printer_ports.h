#pragma once
// The printer port table: the base I/O addresses of the first and second
// printer ports, 0 where a port is absent.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vortel {

struct PrinterPortTable {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
};

class PrinterPortSource {
public:
    virtual ~PrinterPortSource() = default;
    virtual PrinterPortTable read() = 0;
};

// Linux lists each parallel port under parport<N>/base-addr of this directory.
constexpr const char* PARPORT_DIRECTORY = "/proc/sys/dev/parport";

// Reads parport0 and parport1 below `directory`; a missing or unreadable file,
// or one without a usable address, counts as an absent port.
class ParportPrinterPorts final : public PrinterPortSource {
public:
    explicit ParportPrinterPorts(std::string directory = PARPORT_DIRECTORY)
        : directory_(std::move(directory)) {}
    PrinterPortTable read() override;

private:
    std::string directory_;
};

// A table given outright, for tests.
class FixedPrinterPorts final : public PrinterPortSource {
public:
    explicit FixedPrinterPorts(PrinterPortTable table) : table_(table) {}
    PrinterPortTable read() override { return table_; }

private:
    PrinterPortTable table_;
};

// The first decimal number of a base-addr file; 0 when there is none or it
// does not fit an I/O address.
std::uint16_t parseBaseAddress(std::string_view text);

}  // namespace vortel
