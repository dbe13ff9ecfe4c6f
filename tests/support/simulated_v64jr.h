#pragma once
// A simulated V64jr backup unit on simulated printer ports, for the upload
// tests. It sees every port operation in order, checks it against the unit's
// register protocol, and keeps what arrives as the console's cartridge memory.
// The ports keep a transcript of every access with the console's marks among
// them, for comparison with the traffic the protocol asks for.

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <streambuf>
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
    // The word of byte pair `pair` (0..255) of the block at `fileOffset` reads back
    // wrong, at every attempt.
    void returnWrongWord(std::uint32_t fileOffset, int pair) {
        wrongWords_.push_back({fileOffset, pair});
    }

    // Register operations at `offset` from the port's base address, a byte or
    // a 16-bit word at a time.
    void write(std::uint16_t offset, std::uint8_t value);
    std::uint8_t read(std::uint16_t offset);
    void writeWord(std::uint16_t offset, std::uint16_t value);
    std::uint16_t readWord(std::uint16_t offset);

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
    // Where the current block stands between its data and its status.
    enum class BlockStep { None, Data, HeadReadBack, HeadDone, TailReadBack, TailDone };

    void fault(const std::string& what);
    void beforeOperation(bool controlWrite, bool wordRead);
    void endReadBack();
    void checkRegisterOrder(int reg);
    void checkProbePattern();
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

    struct WrongWord {
        std::uint32_t fileOffset;
        int pair;
    };
    std::vector<WrongWord> wrongWords_;
    // The address registers written since the last enable sequence, in order.
    std::vector<int> addressWrites_;
    std::uint8_t addressValues_[4] = {};
    // A register was selected and no control write has chosen its cycle yet.
    bool cycleOpen_ = false;
    // The last status read was nonzero and control 0x0B has not followed yet.
    bool failurePending_ = false;
    BlockStep blockStep_ = BlockStep::None;
    std::uint32_t blockAddress_ = 0;
    int wordsWritten_ = 0;
    int readBackWords_ = 0;
    bool readBackWrong_ = false;
    bool headAllRight_ = false;
    // The data of a block went out and its status has not been read yet.
    bool statusDue_ = false;
    bool probeChecked_ = false;
};

// Every port access in order, one token each, with what the console printed
// between them: "@378" the port changes, "S01" status, "C05" control, "A3" EPP
// address, "D0A" EPP data byte, "r" data byte read, "W<n>" and "R<n>" runs of
// 16-bit data writes and reads, "O<offset>=<value>", "I<offset>", "OW<offset>" and
// "IW<offset>" anything else, and the console's text in double quotes (line ends
// as \n, bells as \a).
class PortTranscript {
public:
    void access(std::uint16_t base, const std::string& token);
    void run(std::uint16_t base, char kind);
    void print(const char* text, std::size_t count);
    std::string text() const;

private:
    void switchPort(std::uint16_t base);
    void endRun();
    void endPrinted();

    std::string text_;
    std::string printed_;
    std::uint16_t base_ = 0;
    char runKind_ = 0;
    int runCount_ = 0;
};

// A console whose output joins the transcript where it happens, and is kept.
class TranscriptConsole final : public std::ostream {
public:
    explicit TranscriptConsole(PortTranscript& transcript)
        : std::ostream(&buffer_), buffer_(transcript) {}
    std::string str() const { return buffer_.printed; }
    void clear() { buffer_.printed.clear(); }

private:
    struct Buffer final : std::streambuf {
        explicit Buffer(PortTranscript& t) : transcript(t) {}
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        PortTranscript& transcript;
        std::string printed;
    };
    Buffer buffer_;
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
    PortTranscript& transcript() { return transcript_; }
    std::string transcriptText() const { return transcript_.text(); }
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
    PortTranscript transcript_;
    std::vector<std::string> faults_;
};

}  // namespace vortel::testing
