/*
 * Runs tarnwick from start to end. It parses the arguments and opens the image, writable unless -r
 * is given or only read access works. It settles the byte order from the options or the first
 * bytes, checks the length, computes the boot checksum and prints it beside the stored one. Unless
 * the run is read-only, it then writes the new checksum back at CRC1_OFFSET. A ToolRun carries the
 * arguments and both streams through every step, and a failing step prints its message and returns
 * an exit status.
 */
#include "checksum_tool/checksum_tool.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "checksum_tool/tool_arguments.h"
#include "rom/boot_checksum.h"
#include "rom/image_order.h"

namespace vortel {

namespace {

// An image must at least reach the start of the checksummed area; shorter files are rejected
// before any checksum work.
constexpr std::uint32_t MINIMUM_IMAGE_LENGTH = CHECKSUM_START;

// fclose's result is dropped here, so finishRun closes the image itself when it must know whether
// the close worked.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ImageFile = std::unique_ptr<std::FILE, FileCloser>;

// The facts every message of one run refers to.
struct ToolRun {
    std::string programPath;
    ToolArguments arguments;
    std::ostream& out;
    std::ostream& err;
};

const char* formatName(ByteOrder order) {
    return order == ByteOrder::native ? "original (not swapped)" : "V64 (byte-swapped)";
}

void printBanner(std::ostream& out) {
    out << "TARNWICK V" << TARNWICK_VERSION_TEXT
        << "   Written by the vortel team; all rights reserved.\n"
        << "Free to use and to pass on unchanged, without any warranty.\n\n";
}

void printUsage(std::ostream& err, const std::string& programPath) {
    err << "Usage: " << programPath << " [-r] [-o|-s] <File>\n\n"
        << "This program calculates the ROM checksum for Nintendo64 ROM images.\n"
        << "tarnwick is part of the vortel N64 development kit.\n";
}

// Only a regular file is an image: a directory, device or pipe is not opened
// (a pipe would block the open itself).
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

ImageFile openImage(ToolRun& run) {
    const std::string& path = run.arguments.imagePath;
    if (!isRegularFile(path)) return nullptr;
    // Writing is tried first so the checksum can be stored. If the file cannot be opened for
    // update, a read-only open still lets it be checked, and readOnly is set so that finishRun
    // does not try to write.
    if (!run.arguments.readOnly) {
        if (std::FILE* file = std::fopen(path.c_str(), "r+b")) return ImageFile(file);
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) run.arguments.readOnly = true;
    return ImageFile(file);
}

std::optional<ByteOrder> chooseOrder(ToolRun& run,
                                     const std::array<std::uint8_t, IDENTIFY_BYTES>& first) {
    const std::string& path = run.arguments.imagePath;
    bool certain = true;
    // An order given by -o or -s wins and skips detection, so certain stays true and the plain
    // message is printed.
    std::optional<ByteOrder> order = run.arguments.imageOrder;
    if (!order) order = detectImageOrder(first, certain);
    if (!order) {
        run.err << run.programPath << ": Could not detect type of image '" << path
                << "', use commandline to override.\n";
    } else if (certain) {
        run.out << "The image '" << path << "' is in " << formatName(*order) << " format.\n";
    } else {
        run.out << "WARNING: I am not 100% certain, but the image '" << path
                << "' appears to be in " << formatName(*order) << " format.\n";
    }
    return order;
}

// Images beyond 2 GB count as the largest 32-bit length: only their first
// megabyte past the boot area matters.
std::int32_t imageLength(std::FILE* file) {
    // A failed seek or tell gives length 0, which is treated like any other length below the
    // minimum.
    if (::fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t end = ::ftello(file);
    if (end < 0) return 0;
    if (end > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(end);
}

void printTooShort(ToolRun& run) {
    run.err << run.programPath
            << ": File is too short to be a N64 ROM Image, cannot checksum it.\n";
}

bool acceptLength(ToolRun& run, std::int32_t length) {
    // There are three cases. A length covering the whole checksummed range passes, and one below
    // CHECKSUM_START fails. A length between the two must be a whole number of 4-byte words, and
    // its missing tail counts as zeros: a file 8 bytes short of CHECKSUM_END is told that 8 bytes
    // will be assumed 0.
    if (length >= static_cast<std::int32_t>(CHECKSUM_END)) return true;
    if (length < static_cast<std::int32_t>(MINIMUM_IMAGE_LENGTH)) {
        printTooShort(run);
        return false;
    }
    if (length % 4 != 0) {
        run.err << run.programPath
                << ": File length is not a multiple of four, cannot calculate checksum.\n";
        return false;
    }
    run.out << "File is only " << length << " bytes long, remaining "
            << static_cast<std::int32_t>(CHECKSUM_END) - length
            << " to be checksummed will be assumed 0.\n";
    return true;
}

void printChecksumLine(std::ostream& out, const char* label, std::uint32_t crc1,
                       std::uint32_t crc2) {
    char text[64];
    // Each word is split into four bytes from the most significant, so 0x12345678 prints as "12 34
    // 56 78", with two spaces between crc1 and crc2.
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X  %02X %02X %02X %02X\n",
                  crc1 >> 24, (crc1 >> 16) & 0xFF, (crc1 >> 8) & 0xFF, crc1 & 0xFF, crc2 >> 24,
                  (crc2 >> 16) & 0xFF, (crc2 >> 8) & 0xFF, crc2 & 0xFF);
    out << label << text;
}

// The stored words, read in the image's own order so they show most
// significant byte first; bytes a short read leaves out show as zero. A read
// error is warned about like one during the checksum, and the run goes on.
BootChecksum readStoredChecksum(ToolRun& run, std::FILE* file, ByteOrder order) {
    std::array<std::uint8_t, 8> stored{};
    // A short read warns only when ferror reports an error; plain end of file quietly leaves the
    // missing bytes zero. A failed seek skips the read and shows all eight bytes as zero without a
    // warning.
    if (::fseeko(file, CRC1_OFFSET, SEEK_SET) == 0 &&
        std::fread(stored.data(), 1, stored.size(), file) < stored.size() &&
        std::ferror(file) != 0)
        run.err << "WARNING: Short read, checksum may be incorrect.\n";
    BootChecksum result;
    result.crc1 = wordAt(stored.data(), order);
    result.crc2 = wordAt(stored.data() + 4, order);
    return result;
}

// The flush is part of the write: a full disk often shows only there.
bool writeChecksum(std::FILE* file, const BootChecksum& checksum, ByteOrder order) {
    const auto bytes = storeBootChecksum(checksum, order);
    return ::fseeko(file, CRC1_OFFSET, SEEK_SET) == 0 &&
           std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
           std::fflush(file) == 0;
}

int finishRun(ToolRun& run, ImageFile image, const BootChecksum& calculated, ByteOrder order) {
    const BootChecksum stored = readStoredChecksum(run, image.get(), order);
    printChecksumLine(run.out, "Old Checksum:        ", stored.crc1, stored.crc2);
    printChecksumLine(run.out, "Calculated Checksum: ", calculated.crc1, calculated.crc2);
    // Both checksums have already been printed, so -r works as a check that leaves the file
    // untouched.
    if (run.arguments.readOnly) {
        run.out << "File opened in read-only mode, new checksum not written.\n";
        return TOOL_EXIT_OK;
    }
    const bool written = writeChecksum(image.get(), calculated, order);
    // Closing can still fail on some file systems that report errors late.
    const bool closed = std::fclose(image.release()) == 0;
    if (!written || !closed) {
        run.err << run.programPath << ": Could not write new checksum to file '"
                << run.arguments.imagePath << "'!\n";
        return TOOL_EXIT_ERROR;
    }
    run.out << "New checksum successfully written.\n";
    return TOOL_EXIT_OK;
}

int checksumImage(ToolRun& run) {
    ImageFile image = openImage(run);
    if (!image) {
        run.err << run.programPath << ": Could not open file '" << run.arguments.imagePath
                << "' for reading.\n";
        return TOOL_EXIT_ERROR;
    }
    std::array<std::uint8_t, IDENTIFY_BYTES> first{};
    // The identifying bytes are read even when the order is given on the command line, so a file
    // shorter than them is always rejected as too short.
    if (std::fread(first.data(), 1, first.size(), image.get()) < first.size()) {
        printTooShort(run);
        return TOOL_EXIT_ERROR;
    }
    const std::optional<ByteOrder> order = chooseOrder(run, first);
    if (!order) return TOOL_EXIT_ERROR;
    const std::int32_t length = imageLength(image.get());
    if (!acceptLength(run, length)) return TOOL_EXIT_ERROR;

    std::array<std::uint8_t, CHECKSUM_CHUNK> buffer;
    const BootChecksum calculated = computeBootChecksum(image.get(), length, *order, buffer);
    // A short read while summing only warns; the checksum is still shown and, unless read-only,
    // written.
    if (calculated.shortRead) run.err << "WARNING: Short read, checksum may be incorrect.\n";
    return finishRun(run, std::move(image), calculated, *order);
}

}  // namespace

int runChecksumTool(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
    const std::string programPath = arguments.empty() ? "tarnwick" : arguments.front();
    printBanner(out);
    // The banner must come first even when the usage text goes to the other stream.
    out.flush();
    // subspan(1) drops the program path, which parseToolArguments does not expect.
    const std::span<const std::string> rest =
        arguments.empty() ? std::span<const std::string>{}
                          : std::span<const std::string>(arguments).subspan(1);
    std::optional<ToolArguments> parsed = parseToolArguments(rest);
    if (!parsed) {
        printUsage(err, programPath);
        // Any parse failure (an unknown option, two image names, or none) shows the usage text and
        // returns the usage status.
        return TOOL_EXIT_USAGE;
    }
    ToolRun run{programPath, std::move(*parsed), out, err};
    return checksumImage(run);
}

}  // namespace vortel
