/*
 * Implements HardwarePortIo with the in/out instructions and ioperm from sys/io.h on x86, and with
 * stubs on any other target.
 */
#include "platform/port_io.h"

#if defined(__x86_64__) || defined(__i386__)
#define VORTEL_HAS_PORT_INSTRUCTIONS 1
#include <sys/io.h>
#else
#define VORTEL_HAS_PORT_INSTRUCTIONS 0
#endif

namespace vortel {

#if VORTEL_HAS_PORT_INSTRUCTIONS

bool HardwarePortIo::requestAccess(std::uint16_t base, std::uint16_t count) {
    // The unsigned sum avoids 16-bit wraparound: base 0xFFFE with count 2 is accepted, and with
    // count 3 it is refused.
    if (count == 0 || static_cast<unsigned>(base) + count > 0x10000u) return false;
    return ioperm(base, count, 1) == 0;
}

// sys/io.h takes the value before the port, the reverse of this interface's order.
void HardwarePortIo::outByte(std::uint16_t address, std::uint8_t value) { outb(value, address); }

std::uint8_t HardwarePortIo::inByte(std::uint16_t address) { return inb(address); }

void HardwarePortIo::outWord(std::uint16_t address, std::uint16_t value) { outw(value, address); }

std::uint16_t HardwarePortIo::inWord(std::uint16_t address) { return inw(address); }

#else

// Without port instructions no register is ever granted, so the transfer
// operations below are never reached.
bool HardwarePortIo::requestAccess(std::uint16_t, std::uint16_t) { return false; }

void HardwarePortIo::outByte(std::uint16_t, std::uint8_t) {}

// A stub read returns all bits set.
std::uint8_t HardwarePortIo::inByte(std::uint16_t) { return 0xFF; }

void HardwarePortIo::outWord(std::uint16_t, std::uint16_t) {}

std::uint16_t HardwarePortIo::inWord(std::uint16_t) { return 0xFFFF; }

#endif

}  // namespace vortel
