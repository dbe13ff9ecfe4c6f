#pragma once
// Sending a finished ROM image to a V64jr backup unit on a printer port, through
// the port's EPP registers, in 64 KB pages of two 32 KB halves and 512-byte
// blocks with per-block retries.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/port_io.h"
#include "platform/printer_ports.h"

namespace vortel {

constexpr std::size_t UPLOAD_CHUNK = 32768;
constexpr std::uint32_t UPLOAD_MAX_PAGES = 512;
constexpr int UPLOAD_BLOCK_ATTEMPTS = 32;
constexpr std::size_t UPLOAD_BLOCK_SIZE = 512;
constexpr std::uint8_t HALF_PAGE_FIRST = 0x00;
constexpr std::uint8_t HALF_PAGE_SECOND = 0x80;

// p3, p2, p1, p0: written to registers 3..0 and read back. p3 keeps its top
// three bits clear, because register 3 holds only five bits.
constexpr std::array<std::uint8_t, 4> PROBE_PATTERN = {0x15, 0xA6, 0x5A, 0xC3};

// The I/O addresses of the port in use.
struct ParallelPort {
    std::uint16_t base;
    std::uint16_t status;
    std::uint16_t control;
    std::uint16_t eppAddress;
    std::uint16_t eppData;

    static constexpr ParallelPort at(std::uint16_t base) {
        return {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 4)};
    }
};

// Registers from base to base + 5: a 16-bit data transfer also covers base + 5.
constexpr std::uint16_t PARALLEL_PORT_REGISTERS = 6;

// The control values that select the kind of EPP cycle.
constexpr std::uint8_t CONTROL_ADDRESS_WRITE = 0x05;
constexpr std::uint8_t CONTROL_DATA_WRITE = 0x01;
constexpr std::uint8_t CONTROL_READ = 0x00;
constexpr std::uint8_t CONTROL_IDLE = 0x04;
constexpr std::uint8_t CONTROL_BLOCK_FAILED = 0x0B;
constexpr std::uint8_t STATUS_ENABLE = 0x01;

// Returns 0 when the image at `path` was sent, -1 otherwise, after printing
// the progress marks and any failure on `out`. Ends the program with status 1
// when the transfer buffer cannot be obtained.
int uploadToV64jr(const std::string& path, PortIo& io, PrinterPortSource& printerPorts,
                  std::ostream& out);

}  // namespace vortel
