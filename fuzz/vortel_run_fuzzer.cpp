// The whole vortel run, preprocessor, includes and macros included, on a
// generated set of files in a private directory. The input is an options byte
// and then up to five files separated by "\n@@\n": prog.asm, a.asm, b.asm,
// c.bin and header. Checks the exit status, that no input file is touched and
// that a clean run leaves what it promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/run_sequence.h"
#include "fuzz/fuzz_support.h"
#include "rom/rom_image.h"

namespace {

constexpr std::string_view SEPARATOR = "\n@@\n";
constexpr const char* FILE_NAMES[] = {"prog.asm", "a.asm", "b.asm", "c.bin", "header"};
constexpr std::size_t FILE_COUNT = sizeof(FILE_NAMES) / sizeof(FILE_NAMES[0]);

// The upload finds no printer port, so -s ends without touching hardware.
class NoPorts final : public vortel::PrinterPortSource {
public:
    vortel::PrinterPortTable read() override { return {}; }
};

class RefusingPorts final : public vortel::PortIo {
public:
    bool requestAccess(std::uint16_t, std::uint16_t) override { return false; }
    void outByte(std::uint16_t, std::uint8_t) override { std::abort(); }
    std::uint8_t inByte(std::uint16_t) override { std::abort(); }
    void outWord(std::uint16_t, std::uint16_t) override { std::abort(); }
    std::uint16_t inWord(std::uint16_t) override { std::abort(); }
};

bool exists(const char* name) { return std::filesystem::exists(name); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vortel::fuzz::enterScratchDirectory("vortel-fuzz-run");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    vortel::fuzz::clearCurrentDirectory();

    std::vector<std::string> files;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (files.size() < FILE_COUNT) {
        const std::size_t end = rest.find(SEPARATOR);
        files.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + SEPARATOR.size());
    }
    for (std::size_t i = 0; i < files.size(); ++i) vortel::fuzz::writeFile(FILE_NAMES[i], files[i]);

    std::vector<std::string> argv{"vortel", "prog"};
    if (options & 1) argv.push_back("-r");
    if (options & 2) argv.push_back("-h");
    if (options & 4) argv.push_back("-s");
    if (options & 8) argv.push_back("-oout.bin");
    const bool rom = (options & 5) != 0;
    const char* outputName = (options & 8) ? "out.bin" : "prog.bin";

    std::ostringstream console;
    vortel::FakeTickClock clock;
    vortel::NoWaitConsoleKey key;
    NoPorts ports;
    RefusingPorts io;
    vortel::RunEnvironment environment{console, clock, key, &io, &ports};
    const int status = vortel::runAssembler(argv, environment);
    if (status < 0 || status > 3) std::abort();

    // No data lost: every input file is as it was written.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (vortel::fuzz::readFile(FILE_NAMES[i]) != files[i]) std::abort();
    if (status == 0) {
        if (exists("temp.tmp") || exists("temp2.tmp") || !exists(outputName)) std::abort();
        if (rom && std::filesystem::file_size(outputName) % vortel::ROM_SIZE_STEP != 0) std::abort();
        if ((options & 4) != 0) std::abort();  // an upload without a port cannot succeed
    }
    return 0;
}
