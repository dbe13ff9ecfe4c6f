/*
 * Simulates a parallel-port cartridge unit and the port bus that code under test talks through,
 * recording what happens on it. SimulatedPortBus finds the port whose eight addresses hold each
 * byte or word access, refuses access beyond what requestAccess granted, adds a token to a
 * PortTranscript and passes the access to the port's SimulatedV64jr, if it has one. The unit is a
 * state machine: a status write, then register 6, 7 and 5 writes, enable it. Registers 3 down to 0
 * form a target address, and selecting register 4 opens a window there. Each 512-byte block is
 * sent as 256 words, read back at its head and tail and settled by a status read. Departures from
 * this protocol become fault lines numbered by operation, and fields such as pendingFailures_,
 * wrongWords_ and brokenRegister_ make the unit reject blocks or corrupt read-backs;
 * TranscriptConsole feeds printed text into the same transcript.
 */
#include "tests/support/simulated_v64jr.h"

#include <algorithm>
#include <cstdio>

namespace vortel::testing {

namespace {

// fault() keeps only the first sixteen messages; later ones are dropped.
constexpr std::size_t DESCRIBED_FAULTS = 16;
// Offsets from a port's base. write() sends offsets above 3 to writeData, and read() sends them to
// readData.
constexpr std::uint16_t OFFSET_DATA = 0;
constexpr std::uint16_t OFFSET_STATUS = 1;
constexpr std::uint16_t OFFSET_CONTROL = 2;
constexpr std::uint16_t OFFSET_EPP_ADDRESS = 3;
constexpr std::uint16_t OFFSET_EPP_DATA = 4;
// A read-back is four 16-bit words, 8 bytes.
constexpr int READ_BACK_WORDS = 4;
// A tail read-back starts 0x1F8 into the block, so its four words, 0x1F8 + 8 = 0x200, end exactly
// at the block's end.
constexpr std::uint32_t TAIL_READ_BACK = 0x1F8;
// 256 words of two bytes make the 512 bytes of one block.
constexpr int PAIRS_PER_BLOCK = 256;
// A port answers at eight addresses from its base; portFor skips any port whose span does not hold
// the whole access.
constexpr std::uint16_t PORT_SPAN = 8;
// Status bits from blockStatus: a block the unit rejected, or one shorter than BLOCK_SIZE.
constexpr std::uint8_t STATUS_REJECTED = 0x01;
constexpr std::uint8_t STATUS_SHORT_BLOCK = 0x02;
// What a failed block leaves in the cartridge until it is sent again.
constexpr std::uint8_t REJECTED_FILL = 0xEE;
// Returned wherever nothing would drive the bus.
constexpr std::uint8_t FLOATING_BUS = 0xFF;

// Uppercase hex zero-padded to digits; with digits 0 there is no padding, so hex(10, 2) is "0A"
// and hex(10, 0) is "A".
std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// A token of a letter or two and a number; built with append, as GCC 12 warns
// wrongly about operator+ on short strings.
std::string token(const char* name, const std::string& number) {
    return std::string(name).append(number);
}

}  // namespace

// Messages carry operation_, which each port access counts before its checks, so a fault can be
// placed within the run.
void SimulatedV64jr::fault(const std::string& what) {
    if (faults_.size() < DESCRIBED_FAULTS) {
        faults_.push_back("operation " + std::to_string(operation_) + ": " + what);
    }
}

void SimulatedV64jr::write(std::uint16_t offset, std::uint8_t value) {
    ++operation_;
    // Control writes are exempt from the check that a register selection is followed by a cycle,
    // because the control write chooses that cycle.
    beforeOperation(offset == OFFSET_CONTROL, false);
    // With register 4 selected, block data must travel as 16-bit words through writeWord.
    if (offset >= OFFSET_EPP_DATA && latch_ == 4) fault("block data written a byte at a time");
    // The status write starts the enable sequence that writeSequenceRegister continues, even when
    // the value is not 0x01.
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
    beforeOperation(false, false);
    if (offset >= OFFSET_EPP_DATA && latch_ == 4) fault("block data read back a byte at a time");
    // Only offsets above 3 may be read; the other registers fault and read as a floating bus.
    if (offset > OFFSET_EPP_ADDRESS) return readData();
    fault("register at offset " + std::to_string(offset) + " was read");
    return FLOATING_BUS;
}

// Control values: 0x05 for address cycles, 0x01 for data writes, 0x00 for reads, 0x0B to reset
// after a failed block, and 0x04 to end the disable sequence. With register 4 selected, control
// 0x01 and 0x00 also move a block through its data and read-back steps.
void SimulatedV64jr::writeControl(std::uint8_t value) {
    control_ = value;
    // A failed block must be answered by 0x0B; any other control clears the pending failure after
    // one fault, so it is not reported twice.
    if (failurePending_ && value != 0x0B) {
        fault("a failed block not followed by control 0x0B");
        failurePending_ = false;
    }
    // Control 0x01 with the window open starts a block at the window's address and counts its
    // words from zero.
    if (value == 0x01 && latch_ == 4) {
        if (statusDue_) fault("a block sent again before its status was read");
        blockStep_ = BlockStep::Data;
        blockAddress_ = windowAddress_;
        wordsWritten_ = 0;
    } else if (value == 0x00 && latch_ == 4 && blockStep_ == BlockStep::Data) {
        if (wordsWritten_ != PAIRS_PER_BLOCK)
            fault("a block of " + std::to_string(wordsWritten_) + " words");
        blockStep_ = BlockStep::HeadReadBack;
        statusDue_ = true;
        readBackWords_ = 0;
        readBackWrong_ = false;
    } else if (value == 0x00 && latch_ == 4 && blockStep_ == BlockStep::HeadDone) {
        if (windowAddress_ != blockAddress_ + TAIL_READ_BACK)
            fault("the last words read back from address " + std::to_string(windowAddress_));
        blockStep_ = BlockStep::TailReadBack;
        readBackWords_ = 0;
        readBackWrong_ = false;
    } else if (value == 0x00 && latch_ == 4) {
        fault("a read-back that no block asks for");
    }
    switch (value) {
    case 0x05:
    case 0x01:
    case 0x00: return;
    // The reset turns the unit off and zeroes registers 0 to 7, so the enable sequence and the
    // address must be sent again.
    case 0x0B:  // a failed block resets the unit
        if (!failurePending_) fault("control 0x0B without a failed block");
        if (statusDue_) fault("control 0x0B before the block's status was read");
        failurePending_ = false;
        mode_ = Mode::Off;
        std::fill(std::begin(registers_), std::end(registers_), 0);
        return;
    // 0x04 counts a disable, and adds 'D' to the trace, only after the three disable writes; it
    // leaves the unit off in every case.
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

// Needs control 0x05, and only registers 0 to 7 exist. A selection opens a cycle that the next
// operation must choose with a control write.
void SimulatedV64jr::writeAddress(std::uint8_t value) {
    if (control_ != 0x05) fault("EPP address written without control 0x05");
    if (value > 7) {
        fault("register " + std::to_string(value) + " does not exist");
        return;
    }
    latch_ = value;
    cycleOpen_ = true;
    // Selecting register 4 fixes the window at the address then held in registers 3 to 0 and
    // restarts both byte offsets.
    if (value == 4) {
        windowAddress_ = targetAddress();
        writeOffset_ = 0;
        readOffset_ = 0;
    }
}

// Needs control 0x01.
void SimulatedV64jr::writeData(std::uint8_t value) {
    if (control_ != 0x01) fault("EPP data written without control 0x01");
    // Registers 5 to 7 carry the enable and disable sequences, so they are written whatever the
    // mode.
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
        checkRegisterOrder(latch_);
        addressValues_[latch_] = value;
        // addressValues_ keeps the byte as written for the probe check, while register 3 keeps
        // only five bits: 0xFF is stored as 0x1F.
        registers_[latch_] = latch_ == 3 ? (value & 0x1F) : value;
    }
}

void SimulatedV64jr::writeSequenceRegister(int reg, std::uint8_t value) {
    const Mode before = mode_;
    // Enable goes status 0x01, then register 6 = 0x0A, 7 = 0x05 and 5 = 0x00, which turns the unit
    // On. Disable goes register 5 = 0, 7 = 0 and 6 = 0, then control 0x04. A register 5 zero
    // during Enabling3 matches the enable step first because it is tested first.
    if (reg == 6 && value == 0x0A && mode_ == Mode::Enabling1) mode_ = Mode::Enabling2;
    else if (reg == 7 && value == 0x05 && mode_ == Mode::Enabling2) mode_ = Mode::Enabling3;
    else if (reg == 5 && value == 0x00 && mode_ == Mode::Enabling3) mode_ = Mode::On;
    else if (reg == 5 && value == 0x00 && (mode_ == Mode::On || mode_ == Mode::Off)) {
        mode_ = Mode::Disabling1;
    } else if (reg == 7 && value == 0x00 && mode_ == Mode::Disabling1) mode_ = Mode::Disabling2;
    else if (reg == 6 && value == 0x00 && mode_ == Mode::Disabling2) mode_ = Mode::Disabling3;
    else fault("register " + std::to_string(reg) + " written with " + std::to_string(value) +
               " out of the enable and disable sequences");
    // A finished enable resets the per-enable state: registers 3 and 2 become writable, the
    // address order starts over, the probe check is armed again, and the trace gets 'E'.
    if (before == Mode::Enabling3 && mode_ == Mode::On) {
        dataSinceEnable_ = false;
        pageAddressOpen_ = true;
        addressWrites_.clear();
        probeChecked_ = false;
        trace_ += 'E';
    }
}

// Register 3 is the most significant byte: registers 3 to 0 holding 0x10, 0x00, 0x02, 0x00 give
// 0x10000200.
std::uint32_t SimulatedV64jr::targetAddress() const {
    return static_cast<std::uint32_t>(registers_[3]) << 24 |
           static_cast<std::uint32_t>(registers_[2]) << 16 |
           static_cast<std::uint32_t>(registers_[1]) << 8 | registers_[0];
}

// The window must be block-aligned and inside the cartridge range, and a block takes at most
// BLOCK_SIZE bytes.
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
    // The cartridge image grows only as far as the highest byte written.
    if (at >= cartridge_.size()) cartridge_.resize(at + 1);
    cartridge_[at] = value;
    ++writeOffset_;
    // A window byte closes the page address and marks that data has been sent since the enable. It
    // also records the block and its byte count for blockStatus.
    dataSinceEnable_ = true;
    pageAddressOpen_ = false;
    lastBlockAddress_ = windowAddress_;
    lastBlockBytes_ = writeOffset_;
}

// Needs control 0x00 and an enabled unit. Register 4 reads the window, and reads of registers 0 to
// 3 are logged in registerReads_.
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
    // The first register read after an enable, before any data, checks the probe pattern, and only
    // once per enable.
    if (!dataSinceEnable_ && !probeChecked_) checkProbePattern();
    // Once data has been sent, a read of register 0 is a block's status. It needs the head
    // read-back done, and the tail read-back too when the head's words were all right.
    if (reg == 0 && dataSinceEnable_) {
        if (blockStep_ == BlockStep::Data || blockStep_ == BlockStep::None)
            fault("a block's status read before its first words were read back");
        if (headAllRight_ && blockStep_ != BlockStep::TailDone)
            fault("a block's status read before its last four words were read back");
        blockStep_ = BlockStep::None;
        headAllRight_ = false;
        statusDue_ = false;
        const std::uint8_t status = blockStatus();
        // A nonzero status must be answered by control 0x0B, which beforeOperation and
        // writeControl check.
        failurePending_ = status != 0;
        return status;
    }
    std::uint8_t value = registers_[reg];
    // register3TopBits_ sets the three bits register 3 does not keep, and brokenRegister_ flips
    // bit 0 of one register, so a probe read-back no longer matches what was written.
    if (reg == 3 && register3TopBits_) value |= 0xE0;
    if (reg == brokenRegister_) value ^= 0x01;
    return value;
}

// Uses the same pair swap as writeWindowByte. Bytes never written read 0xFF, and the offset
// advances either way.
std::uint8_t SimulatedV64jr::readWindowByte() {
    const std::uint32_t at = windowAddress_ - CARTRIDGE_BASE + (readOffset_ ^ 1);
    ++readOffset_;
    return at < cartridge_.size() ? cartridge_[at] : FLOATING_BUS;
}

// Judges the last block written, not the window.
std::uint8_t SimulatedV64jr::blockStatus() {
    const std::uint32_t offset = lastBlockAddress_ - CARTRIDGE_BASE;
    // A block with fewer than BLOCK_SIZE bytes is refused as short.
    if (lastBlockBytes_ != BLOCK_SIZE) {
        ++rejectedBlocks_;
        trace_ += 'R';
        return STATUS_SHORT_BLOCK;
    }
    // pendingFailures_ maps a block's cartridge offset to how many more sends of it are rejected;
    // each rejection uses one up.
    auto pending = pendingFailures_.find(offset);
    if (pending != pendingFailures_.end() && pending->second > 0) {
        --pending->second;
        ++rejectedBlocks_;
        trace_ += 'R';
        // A rejected block is overwritten with REJECTED_FILL, so a retry has to send every byte
        // again.
        std::fill_n(cartridge_.begin() + offset, BLOCK_SIZE, REJECTED_FILL);
        return STATUS_REJECTED;
    }
    ++acceptedBlocks_;
    trace_ += 'A';
    return 0;
}

// Only EPP data with register 4 selected takes words.
void SimulatedV64jr::writeWord(std::uint16_t offset, std::uint16_t value) {
    ++operation_;
    beforeOperation(false, false);
    if (offset != OFFSET_EPP_DATA || latch_ != 4) {
        fault("16-bit write at offset " + std::to_string(offset) + " with register " +
              std::to_string(latch_) + " selected");
        return;
    }
    if (control_ != 0x01) fault("EPP data written without control 0x01");
    if (blockStep_ != BlockStep::Data) fault("block data outside a block's data phase");
    if (mode_ != Mode::On) {
        fault("block data sent while the unit is not enabled");
        return;
    }
    // The word is counted before its bytes are stored; writeControl checks for exactly 256 when
    // the block ends.
    ++wordsWritten_;
    writeWindowByte(static_cast<std::uint8_t>(value & 0xFF));
    writeWindowByte(static_cast<std::uint8_t>(value >> 8));
}

// Words may be read only at EPP data with register 4 selected, control 0x00 and the unit enabled;
// otherwise the read faults and returns all ones.
std::uint16_t SimulatedV64jr::readWord(std::uint16_t offset) {
    ++operation_;
    beforeOperation(false, true);
    if (offset != OFFSET_EPP_DATA || latch_ != 4 || control_ != 0x00 || mode_ != Mode::On) {
        fault("16-bit read at offset " + std::to_string(offset) + " outside a read-back");
        return 0xFFFF;
    }
    if (blockStep_ != BlockStep::HeadReadBack && blockStep_ != BlockStep::TailReadBack) {
        fault("a word read back outside a block's read-back");
    } else if (readBackWrong_) {
        fault("a word read back after a wrong one");
    } else if (readBackWords_ == READ_BACK_WORDS) {
        fault("more than four words read back");
    }
    // The word's index within its block: head read-backs give pairs 0 to 3, and tail read-backs,
    // at 0x1F8, give 0x1F8 / 2 = 252 to 255.
    const std::uint32_t pair = (windowAddress_ - blockAddress_ + readOffset_) / 2;
    const std::uint8_t low = readWindowByte();
    const std::uint8_t high = readWindowByte();
    auto word = static_cast<std::uint16_t>(high << 8 | low);
    ++readBackWords_;
    for (const WrongWord& wrong : wrongWords_) {
        if (wrong.fileOffset == blockAddress_ - CARTRIDGE_BASE &&
            static_cast<std::uint32_t>(wrong.pair) == pair) {
            // A wrongWords_ entry for this block and pair flips bits 15 and 0, and any word read
            // after it faults.
            word ^= 0x8001;
            readBackWrong_ = true;
        }
    }
    return word;
}

// Checks that come before any operation: a selected register gets its cycle
// chosen by the next operation, a read-back ends at the first operation that is
// not a word read, and a failed block is answered by control 0x0B.
void SimulatedV64jr::beforeOperation(bool controlWrite, bool wordRead) {
    // The cycle after a register selection is chosen by a control write; any other operation
    // faults and closes the cycle.
    if (cycleOpen_ && !controlWrite)
        fault("register " + std::to_string(latch_) + " selected without a cycle after it");
    cycleOpen_ = false;
    // Any operation other than a word read ends a read-back in progress.
    if (!wordRead) endReadBack();
    if (failurePending_ && !controlWrite) {
        fault("a failed block not followed by control 0x0B");
        failurePending_ = false;
    }
}

// Four words, or fewer when one was wrong: the read-back stops right after it.
void SimulatedV64jr::endReadBack() {
    const bool head = blockStep_ == BlockStep::HeadReadBack;
    if (!head && blockStep_ != BlockStep::TailReadBack) return;
    // Fewer than four words without a wrong one is a short read-back.
    if (!readBackWrong_ && readBackWords_ < READ_BACK_WORDS)
        fault("the read-back stopped after " + std::to_string(readBackWords_) + " right words");
    // headAllRight_ decides whether readRegister demands a tail read-back before the status; a
    // wrong head word lets the status be read at once.
    if (head) {
        headAllRight_ = !readBackWrong_;
        blockStep_ = BlockStep::HeadDone;
    } else {
        blockStep_ = BlockStep::TailDone;
    }
}

// The address goes from register 3 down to 0: 3 and 2 once after an enable
// sequence, then 1 and 0 for every block and every read-back of a block's end.
void SimulatedV64jr::checkRegisterOrder(int reg) {
    const int last = addressWrites_.empty() ? -1 : addressWrites_.back();
    // Register 3 must be the first address write since the enable, and 2 must follow 3. Register 1
    // may follow 2 or 0, and 0 must follow 1. So an enable allows 3, 2, 1, 0, then 1, 0 again for
    // each address.
    const bool inOrder = reg == 3   ? last == -1
                         : reg == 2 ? last == 3
                         : reg == 1 ? last == 2 || last == 0
                                    : last == 1;
    if (!inOrder)
        fault("register " + std::to_string(reg) + " written after register " +
              std::to_string(last));
    addressWrites_.push_back(reg);
}

// Before the probe reads its registers back: four distinct bytes, written from
// register 3 down to 0, the one for register 3 within its five bits.
void SimulatedV64jr::checkProbePattern() {
    probeChecked_ = true;
    // Any order other than exactly 3, 2, 1, 0 faults and skips the checks on the values.
    if (addressWrites_ != std::vector<int>{3, 2, 1, 0}) {
        fault("the probe did not write registers 3, 2, 1 and 0 in that order");
        return;
    }
    if (addressValues_[3] > 0x1F) fault("the probe byte for register 3 has more than five bits");
    for (int i = 0; i < 4; ++i) {
        for (int k = i + 1; k < 4; ++k) {
            if (addressValues_[i] == addressValues_[k]) fault("the probe bytes are not distinct");
        }
    }
}

// A change of port closes the current run and writes " @" with the base in hex.
void PortTranscript::switchPort(std::uint16_t base) {
    if (base == base_) return;
    endRun();
    text_.append(" @").append(hex(base, 0));
    base_ = base;
}

// Writes the run's letter and count, so 256 word writes in a row become " W256".
void PortTranscript::endRun() {
    if (runCount_ == 0) return;
    text_ += ' ';
    text_ += runKind_;
    text_ += std::to_string(runCount_);
    runCount_ = 0;
    runKind_ = 0;
}

// Printed text and a pending run are written out before the token, which keeps the transcript in
// time order.
void PortTranscript::access(std::uint16_t base, const std::string& token) {
    endPrinted();
    switchPort(base);
    endRun();
    text_.append(" ").append(token);
}

// Consecutive runs of the same kind on the same port merge into one count.
void PortTranscript::run(std::uint16_t base, char kind) {
    endPrinted();
    switchPort(base);
    if (runKind_ != kind) endRun();
    runKind_ = kind;
    ++runCount_;
}

// Printed text is buffered, so consecutive prints form one quoted string in endPrinted.
void PortTranscript::print(const char* text, std::size_t count) {
    endRun();
    printed_.append(text, count);
}

// Only newline and bell are escaped; other characters go into the quotes as they are.
void PortTranscript::endPrinted() {
    if (printed_.empty()) return;
    text_ += " \"";
    for (char c : printed_) {
        if (c == '\n') text_ += "\\n";
        else if (c == '\a') text_ += "\\a";
        else text_ += c;
    }
    text_ += '"';
    printed_.clear();
}

// Works on a copy, so the transcript can keep growing after being read, and drops the leading
// space every entry begins with.
std::string PortTranscript::text() const {
    PortTranscript copy = *this;
    copy.endRun();
    copy.endPrinted();
    return copy.text_.empty() ? copy.text_ : copy.text_.substr(1);
}

TranscriptConsole::Buffer::int_type TranscriptConsole::Buffer::overflow(int_type c) {
    // EOF writes nothing and returns not_eof to report success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    printed.push_back(ch);
    transcript.print(&ch, 1);
    return c;
}

std::streamsize TranscriptConsole::Buffer::xsputn(const char* text, std::streamsize count) {
    printed.append(text, static_cast<std::size_t>(count));
    transcript.print(text, static_cast<std::size_t>(count));
    return count;
}

// Counts accesses that passed portFor; a base with no port gives 0.
std::size_t SimulatedPortBus::operationsOn(std::uint16_t base) const {
    for (const Port& port : ports_) {
        if (port.base == base) return port.operations;
    }
    return 0;
}

// Every request is logged, even a refused one. An unreachable port refuses without changing its
// grant, and otherwise grants count addresses from the base.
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

// Finds the port whose eight addresses hold the whole access. Inside that span the access must end
// within the grant: with 5 granted, a byte at offset 4 passes, but a word there, 4 + 2 > 5,
// faults.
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
    if (port == nullptr) return;
    const auto offset = static_cast<std::uint16_t>(address - port->base);
    // Offsets 1 to 4 print as S, C, A or D with the value; offset 3, the EPP address, takes no
    // padding, so selecting register 4 prints "A4". Other offsets print as O<offset>=<value>.
    static constexpr char NAMES[] = "?SCAD";
    const char name[2] = {NAMES[offset <= 4 ? offset : 0], '\0'};
    transcript_.access(port->base,
                       offset >= 1 && offset <= 4
                           ? token(name, hex(value, offset == 3 ? 0 : 2))
                           : token("O", std::to_string(offset)).append("=").append(hex(value, 2)));
    // A port without a unit still records the access in the transcript.
    if (port->unit != nullptr) port->unit->write(offset, value);
}

std::uint8_t SimulatedPortBus::inByte(std::uint16_t address) {
    Port* port = portFor(address, 1);
    if (port == nullptr) return FLOATING_BUS;
    const auto offset = static_cast<std::uint16_t>(address - port->base);
    // An EPP data byte read prints as "r"; other offsets print as I<offset>.
    transcript_.access(port->base,
                       offset == OFFSET_EPP_DATA ? "r" : token("I", std::to_string(offset)));
    if (port->unit == nullptr) return FLOATING_BUS;
    return port->unit->read(offset);
}

void SimulatedPortBus::outWord(std::uint16_t address, std::uint16_t value) {
    Port* port = portFor(address, 2);
    if (port == nullptr) return;
    const auto offset = static_cast<std::uint16_t>(address - port->base);
    // Word accesses at EPP data build W and R runs, and other offsets print as OW<offset>; inWord
    // does the same.
    if (offset == OFFSET_EPP_DATA) transcript_.run(port->base, 'W');
    else transcript_.access(port->base, token("OW", std::to_string(offset)));
    if (port->unit != nullptr) port->unit->writeWord(offset, value);
}

std::uint16_t SimulatedPortBus::inWord(std::uint16_t address) {
    Port* port = portFor(address, 2);
    if (port == nullptr) return 0xFFFF;
    const auto offset = static_cast<std::uint16_t>(address - port->base);
    if (offset == OFFSET_EPP_DATA) transcript_.run(port->base, 'R');
    else transcript_.access(port->base, token("IW", std::to_string(offset)));
    if (port->unit == nullptr) return 0xFFFF;
    return port->unit->readWord(offset);
}

}  // namespace vortel::testing
