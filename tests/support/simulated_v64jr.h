#pragma once
// A simulated V64jr backup unit on simulated printer ports, for the upload
// tests. It sees every port operation in order, checks it against the unit's
// register protocol, and keeps what arrives as the console's cartridge memory.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/port_io.h"

namespace vortel::testing {

class SimulatedV64jr {
public:
    // Where the console's cartridge space starts and how much of it the unit holds.
    static constexpr std::uint32_t CARTRIDGE_BASE = 0x10000000;
    static constexpr std::uint32_t CARTRIDGE_LIMIT = 32u << 20;
    static constexpr std::uint32_t BLOCK_SIZE = 512;

    // The block at `fileOffset` reports a nonzero status for its next `times` attempts.
    void failBlock(std::uint32_t fileOffset, int times) { pendingFailures_[fileOffset] = times; }
    // Register 3 answers with its three unused top bits set.
    void setRegister3TopBits(bool set) { register3TopBits_ = set; }
    // Register `reg` answers a probe with a wrong value.
    void breakRegister(int reg) { brokenRegister_ = reg; }

    // Byte-wide register operations at `offset` from the port's base address.
    void write(std::uint16_t offset, std::uint8_t value);
    std::uint8_t read(std::uint16_t offset);

    // Cartridge bytes received from its start, as far as any block reached.
    const std::vector<std::uint8_t>& cartridge() const { return cartridge_; }
    bool enabled() const { return mode_ == Mode::On; }
    bool idle() const { return mode_ == Mode::Off && control_ == 0x04; }
    int disableCount() const { return disableCount_; }
    int acceptedBlocks() const { return acceptedBlocks_; }
    int rejectedBlocks() const { return rejectedBlocks_; }
    // The unit's life in one letter per event: E an enable sequence completed,
    // D a disable sequence, A a block accepted, R a block rejected.
    const std::string& trace() const { return trace_; }
    // Registers read through the EPP data register, in order.
    const std::vector<int>& registerReads() const { return registerReads_; }
    // Protocol faults seen, in order (the first few are described).
    const std::vector<std::string>& faults() const { return faults_; }

private:
    enum class Mode { Off, Enabling1, Enabling2, Enabling3, On, Disabling1, Disabling2, Disabling3 };

    void fault(const std::string& what);
    void writeControl(std::uint8_t value);
    void writeAddress(std::uint8_t value);
    void writeData(std::uint8_t value);
    void writeSequenceRegister(int reg, std::uint8_t value);
    void writeWindowByte(std::uint8_t value);
    std::uint8_t readData();
    std::uint8_t readRegister(int reg);
    std::uint8_t readWindowByte();
    std::uint8_t blockStatus();
    std::uint32_t targetAddress() const;

    Mode mode_ = Mode::Off;
    std::uint8_t control_ = 0x04;
    int latch_ = -1;
    std::uint8_t registers_[8] = {};
    std::uint32_t windowAddress_ = 0;
    std::uint32_t writeOffset_ = 0;
    std::uint32_t readOffset_ = 0;
    bool dataSinceEnable_ = false;
    // Registers 3 and 2 take a new page only between an enable sequence and the
    // first data byte.
    bool pageAddressOpen_ = false;
    std::uint32_t lastBlockAddress_ = 0;
    std::uint32_t lastBlockBytes_ = 0;
    bool register3TopBits_ = false;
    int brokenRegister_ = -1;
    std::map<std::uint32_t, int> pendingFailures_;
    std::vector<std::uint8_t> cartridge_;
    int disableCount_ = 0;
    int acceptedBlocks_ = 0;
    int rejectedBlocks_ = 0;
    std::string trace_;
    std::vector<int> registerReads_;
    std::vector<std::string> faults_;
    std::size_t operation_ = 0;
};

// Printer ports for the upload to talk to: each has a unit, nothing attached,
// or registers that cannot be reached. Every access outside a granted port is
// a fault.
class SimulatedPortBus final : public PortIo {
public:
    void attachUnit(std::uint16_t base, SimulatedV64jr& unit) { ports_.push_back({base, &unit}); }
    void addEmptyPort(std::uint16_t base) { ports_.push_back({base, nullptr}); }
    void addUnreachablePort(std::uint16_t base) { ports_.push_back({base, nullptr, false}); }

    std::size_t operationsOn(std::uint16_t base) const;
    const std::vector<std::uint16_t>& accessRequests() const { return accessRequests_; }
    const std::vector<std::string>& faults() const { return faults_; }

    bool requestAccess(std::uint16_t base, std::uint16_t count) override;
    void outByte(std::uint16_t address, std::uint8_t value) override;
    std::uint8_t inByte(std::uint16_t address) override;
    void outWord(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t inWord(std::uint16_t address) override;

private:
    struct Port {
        std::uint16_t base;
        SimulatedV64jr* unit;
        bool reachable = true;
        std::uint16_t granted = 0;
        std::size_t operations = 0;
    };
    // The granted port holding `address` (and `width` bytes from it), or null.
    Port* portFor(std::uint16_t address, int width);

    std::vector<Port> ports_;
    std::vector<std::uint16_t> accessRequests_;
    std::vector<std::string> faults_;
};

}  // namespace vortel::testing
