#include "tests/support/simulated_v64jr.h"

#include <algorithm>

namespace vortel::testing {

namespace {

constexpr std::size_t DESCRIBED_FAULTS = 16;
constexpr std::uint16_t OFFSET_DATA = 0;
constexpr std::uint16_t OFFSET_STATUS = 1;
constexpr std::uint16_t OFFSET_CONTROL = 2;
constexpr std::uint16_t OFFSET_EPP_ADDRESS = 3;
constexpr std::uint16_t PORT_SPAN = 8;
constexpr std::uint8_t STATUS_REJECTED = 0x01;
constexpr std::uint8_t STATUS_SHORT_BLOCK = 0x02;
// What a failed block leaves in the cartridge until it is sent again.
constexpr std::uint8_t REJECTED_FILL = 0xEE;
constexpr std::uint8_t FLOATING_BUS = 0xFF;

}  // namespace

void SimulatedV64jr::fault(const std::string& what) {
    if (faults_.size() < DESCRIBED_FAULTS) {
        faults_.push_back("operation " + std::to_string(operation_) + ": " + what);
    }
}

void SimulatedV64jr::write(std::uint16_t offset, std::uint8_t value) {
    ++operation_;
    if (offset == OFFSET_STATUS) {
        if (value != 0x01) fault("status written with " + std::to_string(value));
        mode_ = Mode::Enabling1;
    } else if (offset == OFFSET_CONTROL) {
        writeControl(value);
    } else if (offset == OFFSET_EPP_ADDRESS) {
        writeAddress(value);
    } else if (offset == OFFSET_DATA) {
        fault("the data register was written");
    } else {
        writeData(value);
    }
}

std::uint8_t SimulatedV64jr::read(std::uint16_t offset) {
    ++operation_;
    if (offset > OFFSET_EPP_ADDRESS) return readData();
    fault("register at offset " + std::to_string(offset) + " was read");
    return FLOATING_BUS;
}

void SimulatedV64jr::writeControl(std::uint8_t value) {
    control_ = value;
    switch (value) {
    case 0x05:
    case 0x01:
    case 0x00: return;
    case 0x0B:  // a failed block resets the unit
        mode_ = Mode::Off;
        std::fill(std::begin(registers_), std::end(registers_), 0);
        return;
    case 0x04:
        if (mode_ != Mode::Disabling3) {
            fault("idle control outside the disable sequence");
        } else {
            ++disableCount_;
            trace_ += 'D';
        }
        mode_ = Mode::Off;
        return;
    default: fault("unknown control value " + std::to_string(value));
    }
}

void SimulatedV64jr::writeAddress(std::uint8_t value) {
    if (control_ != 0x05) fault("EPP address written without control 0x05");
    if (value > 7) {
        fault("register " + std::to_string(value) + " does not exist");
        return;
    }
    latch_ = value;
    if (value == 4) {
        windowAddress_ = targetAddress();
        writeOffset_ = 0;
        readOffset_ = 0;
    }
}

void SimulatedV64jr::writeData(std::uint8_t value) {
    if (control_ != 0x01) fault("EPP data written without control 0x01");
    if (latch_ >= 5) {
        writeSequenceRegister(latch_, value);
        return;
    }
    if (mode_ != Mode::On) {
        fault("register " + std::to_string(latch_) + " written while the unit is not enabled");
        return;
    }
    if (latch_ == 4) {
        writeWindowByte(value);
    } else if (latch_ < 0) {
        fault("data written before any register was selected");
    } else if ((latch_ == 3 || latch_ == 2) && !pageAddressOpen_) {
        fault("page address written without a fresh enable sequence");
    } else {
        registers_[latch_] = latch_ == 3 ? (value & 0x1F) : value;
    }
}

void SimulatedV64jr::writeSequenceRegister(int reg, std::uint8_t value) {
    const Mode before = mode_;
    if (reg == 6 && value == 0x0A && mode_ == Mode::Enabling1) mode_ = Mode::Enabling2;
    else if (reg == 7 && value == 0x05 && mode_ == Mode::Enabling2) mode_ = Mode::Enabling3;
    else if (reg == 5 && value == 0x00 && mode_ == Mode::Enabling3) mode_ = Mode::On;
    else if (reg == 5 && value == 0x00 && (mode_ == Mode::On || mode_ == Mode::Off)) {
        mode_ = Mode::Disabling1;
    } else if (reg == 7 && value == 0x00 && mode_ == Mode::Disabling1) mode_ = Mode::Disabling2;
    else if (reg == 6 && value == 0x00 && mode_ == Mode::Disabling2) mode_ = Mode::Disabling3;
    else fault("register " + std::to_string(reg) + " written with " + std::to_string(value) +
               " out of the enable and disable sequences");
    if (before == Mode::Enabling3 && mode_ == Mode::On) {
        dataSinceEnable_ = false;
        pageAddressOpen_ = true;
        trace_ += 'E';
    }
}

std::uint32_t SimulatedV64jr::targetAddress() const {
    return static_cast<std::uint32_t>(registers_[3]) << 24 |
           static_cast<std::uint32_t>(registers_[2]) << 16 |
           static_cast<std::uint32_t>(registers_[1]) << 8 | registers_[0];
}

void SimulatedV64jr::writeWindowByte(std::uint8_t value) {
    if (windowAddress_ % BLOCK_SIZE != 0 || windowAddress_ < CARTRIDGE_BASE ||
        windowAddress_ - CARTRIDGE_BASE >= CARTRIDGE_LIMIT) {
        fault("data sent to address " + std::to_string(windowAddress_));
        return;
    }
    if (writeOffset_ >= BLOCK_SIZE) {
        fault("a block longer than 512 bytes");
        return;
    }
    // The unit takes the pairs byte-swapped, as a V64 image, and stores them in
    // the console's order.
    const std::uint32_t at = windowAddress_ - CARTRIDGE_BASE + (writeOffset_ ^ 1);
    if (at >= cartridge_.size()) cartridge_.resize(at + 1);
    cartridge_[at] = value;
    ++writeOffset_;
    dataSinceEnable_ = true;
    pageAddressOpen_ = false;
    lastBlockAddress_ = windowAddress_;
    lastBlockBytes_ = writeOffset_;
}

std::uint8_t SimulatedV64jr::readData() {
    if (control_ != 0x00) fault("EPP data read without control 0x00");
    if (mode_ != Mode::On) {
        fault("data read while the unit is not enabled");
        return FLOATING_BUS;
    }
    if (latch_ == 4) return readWindowByte();
    if (latch_ < 0 || latch_ > 3) {
        fault("register " + std::to_string(latch_) + " was read");
        return FLOATING_BUS;
    }
    registerReads_.push_back(latch_);
    return readRegister(latch_);
}

std::uint8_t SimulatedV64jr::readRegister(int reg) {
    if (reg == 0 && dataSinceEnable_) return blockStatus();
    std::uint8_t value = registers_[reg];
    if (reg == 3 && register3TopBits_) value |= 0xE0;
    if (reg == brokenRegister_) value ^= 0x01;
    return value;
}

std::uint8_t SimulatedV64jr::readWindowByte() {
    const std::uint32_t at = windowAddress_ - CARTRIDGE_BASE + (readOffset_ ^ 1);
    ++readOffset_;
    return at < cartridge_.size() ? cartridge_[at] : FLOATING_BUS;
}

std::uint8_t SimulatedV64jr::blockStatus() {
    const std::uint32_t offset = lastBlockAddress_ - CARTRIDGE_BASE;
    if (lastBlockBytes_ != BLOCK_SIZE) {
        ++rejectedBlocks_;
        trace_ += 'R';
        return STATUS_SHORT_BLOCK;
    }
    auto pending = pendingFailures_.find(offset);
    if (pending != pendingFailures_.end() && pending->second > 0) {
        --pending->second;
        ++rejectedBlocks_;
        trace_ += 'R';
        std::fill_n(cartridge_.begin() + offset, BLOCK_SIZE, REJECTED_FILL);
        return STATUS_REJECTED;
    }
    ++acceptedBlocks_;
    trace_ += 'A';
    return 0;
}

std::size_t SimulatedPortBus::operationsOn(std::uint16_t base) const {
    for (const Port& port : ports_) {
        if (port.base == base) return port.operations;
    }
    return 0;
}

bool SimulatedPortBus::requestAccess(std::uint16_t base, std::uint16_t count) {
    accessRequests_.push_back(base);
    for (Port& port : ports_) {
        if (port.base != base) continue;
        if (!port.reachable) return false;
        port.granted = count;
        return true;
    }
    faults_.push_back("access requested at " + std::to_string(base) + ", where no port is");
    return false;
}

SimulatedPortBus::Port* SimulatedPortBus::portFor(std::uint16_t address, int width) {
    for (Port& port : ports_) {
        if (address < port.base || address + width > port.base + PORT_SPAN) continue;
        if (address + width > port.base + port.granted) {
            faults_.push_back("access to " + std::to_string(address) + " without permission");
            return nullptr;
        }
        ++port.operations;
        return &port;
    }
    faults_.push_back("access to " + std::to_string(address) + ", where no port is");
    return nullptr;
}

void SimulatedPortBus::outByte(std::uint16_t address, std::uint8_t value) {
    Port* port = portFor(address, 1);
    if (port != nullptr && port->unit != nullptr) port->unit->write(address - port->base, value);
}

std::uint8_t SimulatedPortBus::inByte(std::uint16_t address) {
    Port* port = portFor(address, 1);
    if (port == nullptr || port->unit == nullptr) return FLOATING_BUS;
    return port->unit->read(address - port->base);
}

void SimulatedPortBus::outWord(std::uint16_t address, std::uint16_t value) {
    Port* port = portFor(address, 2);
    if (port == nullptr || port->unit == nullptr) return;
    const auto offset = static_cast<std::uint16_t>(address - port->base);
    port->unit->write(offset, static_cast<std::uint8_t>(value & 0xFF));
    port->unit->write(offset + 1, static_cast<std::uint8_t>(value >> 8));
}

std::uint16_t SimulatedPortBus::inWord(std::uint16_t address) {
    Port* port = portFor(address, 2);
    if (port == nullptr || port->unit == nullptr) return 0xFFFF;
    const auto offset = static_cast<std::uint16_t>(address - port->base);
    const std::uint8_t low = port->unit->read(offset);
    const std::uint8_t high = port->unit->read(offset + 1);
    return static_cast<std::uint16_t>(high << 8 | low);
}

}  // namespace vortel::testing
