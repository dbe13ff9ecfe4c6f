#pragma once
// Byte and 16-bit access to I/O port registers, so the V64jr upload can talk to
// real hardware or to a simulated unit without knowing which.

#include <cstdint>

namespace vortel {

class PortIo {
public:
    virtual ~PortIo() = default;
    // Asks for access to `count` registers from `base`; false when they cannot
    // be reached, and then none of them may be used.
    virtual bool requestAccess(std::uint16_t base, std::uint16_t count) = 0;
    virtual void outByte(std::uint16_t address, std::uint8_t value) = 0;
    virtual std::uint8_t inByte(std::uint16_t address) = 0;
    // Low byte to `address`, high byte to `address` + 1.
    virtual void outWord(std::uint16_t address, std::uint16_t value) = 0;
    // Low byte from `address`, high byte from `address` + 1.
    virtual std::uint16_t inWord(std::uint16_t address) = 0;
};

// The machine's own registers: ioperm and the in/out instructions on x86,
// which need root; elsewhere every request for access fails.
class HardwarePortIo final : public PortIo {
public:
    bool requestAccess(std::uint16_t base, std::uint16_t count) override;
    void outByte(std::uint16_t address, std::uint8_t value) override;
    std::uint8_t inByte(std::uint16_t address) override;
    void outWord(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t inWord(std::uint16_t address) override;
};

}  // namespace vortel
