/*
 * Finds a V64jr on the first or second printer port and streams a ROM file to it. uploadToV64jr
 * keeps the first nonzero port base that can be reached and passes probeV64jr, which also fixes
 * the uploader's port_; it then enables the unit, obtains the chunk buffer and calls sendRomFile.
 * Every register access is an EPP address-write cycle naming the register, then a data-write or
 * read cycle on the data port. The file goes out in 32 KB chunks, each one half of a 64 KB page,
 * as 64 blocks of 512 bytes that are each checked by read-back and resent on a nonzero status.
 */
#include "rom/v64jr_upload.h"

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <new>

namespace vortel {

namespace {

// 32768 / 512 = 64 blocks per chunk; each block is 512 / 2 = 256 sixteen-bit words.
constexpr std::size_t BLOCKS_PER_HALF_PAGE = UPLOAD_CHUNK / UPLOAD_BLOCK_SIZE;
constexpr std::size_t PAIRS_PER_BLOCK = UPLOAD_BLOCK_SIZE / 2;
constexpr int READ_BACK_WORDS = 4;
constexpr std::uint8_t TAIL_ADDRESS_LOW = 0xF8;
// 256 − 4 = 252, so the second read-back covers the block's last four words.
constexpr std::size_t TAIL_FIRST_PAIR = PAIRS_PER_BLOCK - READ_BACK_WORDS;
constexpr std::uint8_t CARTRIDGE_SPACE_TOP = 0x10;

// One upload: the port in use, the open image and the reused chunk buffer.
class V64jrUploader {
public:
    V64jrUploader(PortIo& io, std::ostream& out) : io_(io), out_(out) {}

    bool probeV64jr(std::uint16_t base);
    void enableV64jr();
    void disableV64jr();
    void selectV64jrRegister(std::uint8_t reg);
    void setControl(std::uint8_t value) { io_.outByte(port_.control, value); }
    void obtainBuffer();
    bool sendRomFile(const std::string& path);

private:
    void writeV64jrRegister(std::uint8_t reg, std::uint8_t value);
    std::uint8_t readV64jrRegister(std::uint8_t reg);
    bool readUploadChunk();
    bool sendHalfPage(std::uint32_t page, std::uint8_t half);
    void addressPage(std::uint32_t page);
    std::uint8_t sendBlock(std::size_t block, std::uint8_t half);
    bool readBackMatches(std::size_t block, std::size_t firstPair);
    std::uint16_t pairValue(std::size_t block, std::size_t pair) const;

    PortIo& io_;
    std::ostream& out_;
    // Points at base 0 until probeV64jr sets the port that is really used.
    ParallelPort port_ = ParallelPort::at(0);
    std::unique_ptr<std::uint8_t[]> buffer_;
    // Open only while sendRomFile runs; it is closed and reset on every way out.
    std::FILE* file_ = nullptr;
};

// The address-write cycle latches the register number, so the next data cycle, write or read, goes
// to that register.
void V64jrUploader::selectV64jrRegister(std::uint8_t reg) {
    setControl(CONTROL_ADDRESS_WRITE);
    io_.outByte(port_.eppAddress, reg);
}

void V64jrUploader::writeV64jrRegister(std::uint8_t reg, std::uint8_t value) {
    selectV64jrRegister(reg);
    setControl(CONTROL_DATA_WRITE);
    io_.outByte(port_.eppData, value);
}

std::uint8_t V64jrUploader::readV64jrRegister(std::uint8_t reg) {
    selectV64jrRegister(reg);
    setControl(CONTROL_READ);
    return io_.inByte(port_.eppData);
}

// Sets the status enable bit, then writes registers 6, 7 and 5; disableV64jr clears the same
// registers in reverse order and returns control to idle.
void V64jrUploader::enableV64jr() {
    io_.outByte(port_.status, STATUS_ENABLE);
    writeV64jrRegister(6, 0x0A);
    writeV64jrRegister(7, 0x05);
    writeV64jrRegister(5, 0x00);
}

void V64jrUploader::disableV64jr() {
    writeV64jrRegister(5, 0x00);
    writeV64jrRegister(7, 0x00);
    writeV64jrRegister(6, 0x00);
    setControl(CONTROL_IDLE);
}

bool V64jrUploader::probeV64jr(std::uint16_t base) {
    port_ = ParallelPort::at(base);
    enableV64jr();
    // i = 0 writes p3 (0x15) to register 3, and i = 3 writes p0 (0xC3) to register 0.
    for (std::uint8_t i = 0; i < PROBE_PATTERN.size(); ++i) {
        writeV64jrRegister(static_cast<std::uint8_t>(3 - i), PROBE_PATTERN[i]);
    }
    // Register 3 keeps only five bits, so its read is masked with 0x1F before comparing; any
    // mismatch means no unit at this base.
    if ((readV64jrRegister(3) & 0x1F) != PROBE_PATTERN[0]) return false;
    for (std::uint8_t i = 1; i < PROBE_PATTERN.size(); ++i) {
        if (readV64jrRegister(static_cast<std::uint8_t>(3 - i)) != PROBE_PATTERN[i]) return false;
    }
    disableV64jr();
    return true;
}

void V64jrUploader::obtainBuffer() {
    buffer_.reset(new (std::nothrow) std::uint8_t[UPLOAD_CHUNK]);
    if (buffer_) return;
    out_ << "Error: Out of memory.";
    out_.flush();
    std::exit(1);
}

bool V64jrUploader::readUploadChunk() {
    // A short read, end of file included, counts as no chunk; only a full chunk prints a '.'.
    if (std::fread(buffer_.get(), 1, UPLOAD_CHUNK, file_) != UPLOAD_CHUNK) return false;
    out_ << '.';
    out_.flush();
    return true;
}

bool V64jrUploader::sendRomFile(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    bool sent = true;
    std::uint32_t page = 0;
    for (; page < UPLOAD_MAX_PAGES; ++page) {
        // A file that ends on a 64 KB page boundary ends the loop here with sent still true.
        if (!readUploadChunk()) {
            out_ << '\n';
            break;
        }
        // A file that ends after a first half fails on the second read: a 96 KB file sends page 0
        // and the first half of page 1, then returns false.
        if (!sendHalfPage(page, HALF_PAGE_FIRST) || !readUploadChunk() ||
            !sendHalfPage(page, HALF_PAGE_SECOND)) {
            sent = false;
            break;
        }
    }
    // Only a full run of 512 pages (32 MB) reaches this; an earlier end of file already printed
    // its newline in the loop.
    if (sent && page == UPLOAD_MAX_PAGES) out_ << '\n';
    std::fclose(file_);
    file_ = nullptr;
    if (sent && page == UPLOAD_MAX_PAGES) disableV64jr();
    return sent;
}

void V64jrUploader::addressPage(std::uint32_t page) {
    // Pages stay below 512, so page >> 8 is 0 or 1: page 300 gives 0x11 in register 3 and 0x2C in
    // register 2.
    writeV64jrRegister(3, static_cast<std::uint8_t>(CARTRIDGE_SPACE_TOP | (page >> 8)));
    writeV64jrRegister(2, static_cast<std::uint8_t>(page & 0xFF));
}

bool V64jrUploader::sendHalfPage(std::uint32_t page, std::uint8_t half) {
    enableV64jr();
    addressPage(page);
    for (std::size_t block = 0; block < BLOCKS_PER_HALF_PAGE; ++block) {
        // A block gets at most 32 sends: each failure costs one attempt, and the 32nd returns
        // false. After each failure the unit is re-enabled and the page addressed again, which the
        // next send needs.
        int attempts = UPLOAD_BLOCK_ATTEMPTS;
        while (sendBlock(block, half) != 0) {
            --attempts;
            setControl(CONTROL_BLOCK_FAILED);
            out_ << '*';
            out_.flush();
            enableV64jr();
            addressPage(page);
            if (attempts == 0) return false;
        }
    }
    return true;
}

std::uint16_t V64jrUploader::pairValue(std::size_t block, std::size_t pair) const {
    const std::size_t offset = block * UPLOAD_BLOCK_SIZE + pair * 2;
    // Bytes go out big-endian in pairs: 0x12 then 0x34 at the offset give the word 0x1234.
    return static_cast<std::uint16_t>((buffer_[offset] << 8) | buffer_[offset + 1]);
}

bool V64jrUploader::readBackMatches(std::size_t block, std::size_t firstPair) {
    for (int i = 0; i < READ_BACK_WORDS; ++i) {
        // Stops at the first word read from the data port that differs from the buffer.
        if (io_.inWord(port_.eppData) != pairValue(block, firstPair + i)) return false;
    }
    return true;
}

// Sends one block once and returns the unit's status for it (0 = accepted).
std::uint8_t V64jrUploader::sendBlock(std::size_t block, std::uint8_t half) {
    // Registers 1 and 0, read as the high and low byte of one value, give block * 512 plus 32768
    // for the second half: block 5 of the second half is 0x8A00.
    const auto blockAddress = static_cast<std::uint8_t>((2 * block) | half);
    writeV64jrRegister(1, blockAddress);
    writeV64jrRegister(0, 0x00);
    selectV64jrRegister(4);
    setControl(CONTROL_DATA_WRITE);
    for (std::size_t pair = 0; pair < PAIRS_PER_BLOCK; ++pair) {
        io_.outWord(port_.eppData, pairValue(block, pair));
    }
    setControl(CONTROL_READ);
    // In that example the tail address 0x8BF8 lies 504 bytes past 0x8A00, which is pair 252.
    if (readBackMatches(block, 0)) {
        writeV64jrRegister(1, static_cast<std::uint8_t>(blockAddress | 1));
        writeV64jrRegister(0, TAIL_ADDRESS_LOW);
        selectV64jrRegister(4);
        setControl(CONTROL_READ);
        readBackMatches(block, TAIL_FIRST_PAIR);
    }
    // sendHalfPage decides whether to retry on this status byte alone.
    return readV64jrRegister(0);
}

void printUnreachable(std::ostream& out, std::uint16_t base) {
    // The flags are restored so that hex and uppercase do not carry over into later output; a base
    // of 888 prints as 0x378.
    const auto flags = out.flags();
    out << "\nThe registers of the printer port at 0x" << std::hex << std::uppercase << base
        << " cannot be reached (this needs root on an x86 machine).\n";
    out.flags(flags);
}

}  // namespace

int uploadToV64jr(const std::string& path, PortIo& io, PrinterPortSource& printerPorts,
                  std::ostream& out) {
    const PrinterPortTable table = printerPorts.read();
    // A zero first entry means no printer port at all; a zero second entry is skipped below.
    if (table.first == 0) {
        out << "No Printer Port Avialable!\a\n";
        return -1;
    }
    V64jrUploader uploader(io, out);
    bool found = false;
    for (const std::uint16_t base : {table.first, table.second}) {
        if (base == 0) continue;
        // Access covers base to base + 5. A port that cannot be reached is reported, and the next
        // one is tried.
        if (!io.requestAccess(base, PARALLEL_PORT_REGISTERS)) {
            printUnreachable(out, base);
            continue;
        }
        if (uploader.probeV64jr(base)) {
            found = true;
            break;
        }
    }
    if (!found) {
        out << "\nNo V64jr present!!!\a\n\n";
        return -1;
    }
    // The probe left the unit disabled, so it is enabled again and register 3 is selected for
    // reading before the file is sent. The buffer is obtained only once a unit has been found.
    uploader.enableV64jr();
    uploader.selectV64jrRegister(3);
    uploader.setControl(CONTROL_READ);
    uploader.obtainBuffer();
    // A failed transfer leaves the unit enabled, as it stands.
    if (!uploader.sendRomFile(path)) {
        out << "download error !!!\n";
        return -1;
    }
    uploader.disableV64jr();
    return 0;
}

}  // namespace vortel
