// n64shot's command line on small ROM images that vortel assembles here: the
// stop conditions, --dump, --expect, --regs and --rsp, the exit statuses and
// messages.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "tests/emulator/emulator_support.h"

namespace vortel::emulator {
namespace {

// Computes two words into $80200000 and a few registers, then idles at $80000430.
const char* const COMPUTE = R"(        org     $80000400
start:  li      t0, 5
        li      t1, 7
        addu    t2, t0, t1
        la      t3, $80200000
        sw      t2, 0(t3)               ; 12
        la      t4, $12345678
        sw      t4, 4(t3)
        li      s0, -1
        li      a0, $FFFF
        multu   a0, a0                  ; $FFFE0001
done:   j       done
        nop
)";

// Turns the video interface's interrupt on and counts frames at $80200000 in
// a main loop that never idles, as a game's does.
const char* const FRAMES = R"(VI_BASE equ     $A4400000
MI_INTR equ     $A4300008
        org     $80000400
start:  la      t0, VI_BASE
        li      t1, 525
        sw      t1, $18(t0)             ; V_SYNC
        li      t1, 2
        sw      t1, $0C(t0)             ; V_INTR
        la      t2, MI_INTR
        la      t3, $80200000
frame:  lw      t1, 0(t2)
        andi    t1, 8
        beqz    t1, frame
        nop
        sw      zero, $10(t0)           ; V_CURRENT: acknowledges the interrupt
        lw      t4, 0(t3)
        addiu   t4, 1
        sw      t4, 0(t3)
        j       frame
        nop
)";

// Neither idles nor turns the video interface on.
const char* const SPIN = R"(        org     $80000400
start:  addiu   t0, 1
        j       start
        nop
)";

// Copies a microcode into IMEM and starts the RSP, waiting a bounded time for
// it to halt. Leaves at $80200000 whether it halted (1) and what DMEM word 0
// then holds: $00005A5A once the microcode has run.
const char* const MICROCODE = R"(        org     $80000400
start:  la      t0, $A4001000           ; IMEM
        la      t1, ucode
        la      t2, ucode_end
copy:   lw      t3, 0(t1)
        sw      t3, 0(t0)
        addiu   t1, 4
        bne     t1, t2, copy
        addiu   t0, 4
        la      t0, $A4000000
        sw      zero, $FC0(t0)          ; no task type for the core to act on
        la      t0, $A4080000           ; SP_PC
        sw      zero, 0(t0)
        la      t0, $A4040010           ; SP_STATUS
        li      t1, $105                ; clear halt and broke, interrupt on break
        sw      t1, 0(t0)
        la      t2, 100000
wait:   lw      t1, 0(t0)
        andi    t1, 1
        bnez    t1, halted
        addiu   t2, -1
        bnez    t2, wait
        nop
halted: la      t3, $80200000
        sw      t1, 0(t3)
        la      t0, $A4000000
        lw      t1, 0(t0)
        sw      t1, 4(t3)
done:   j       done
        nop
ucode:
        rsp
        obj     0
        li      t0, $5A5A
        sw      t0, 0(zero)
        break
        nop
        objend
        cpu
ucode_end:
)";

// Fixture that gives each test its own scratch folder with the four images already assembled in
// it. The image members hold file names relative to that folder, which is also the working folder
// of every n64shot run.
class Emulator : public ::testing::Test {
protected:
    // Assembles anew for each test. A failed assembly is only recorded by assembleRom's EXPECT_EQ,
    // so SetUp still returns and the test body still runs.
    void SetUp() override {
        compute_ = assembleRom(folder(), "compute", COMPUTE);
        frames_ = assembleRom(folder(), "frames", FRAMES);
        spin_ = assembleRom(folder(), "spin", SPIN);
        microcode_ = assembleRom(folder(), "microcode", MICROCODE);
    }
    std::filesystem::path folder() const { return scratch_.work(); }
    // Runs n64shot in the fixture's folder. The arguments follow the program name, so the image
    // name normally comes first.
    ChildRun shoot(const std::vector<std::string>& arguments) const {
        return emulator::shoot(folder(), arguments);
    }

    // Holds the scratch folder for as long as the fixture lives.
    ScratchDirectory scratch_;
    std::string compute_, frames_, spin_, microcode_;
};

// Builds a regular expression for n64shot's stop line. Each '.' of the image name is escaped, so
// "compute.bin" matches only itself, and "frames?" accepts "1 frame" as well as "3 frames". The
// pattern ends in "\n" but has no anchors; wholeLine adds them.
std::string stopLine(const std::string& image, const std::string& how) {
    return std::regex_replace(image, std::regex("\\."), "\\.") + ": " + how +
           R"( after [0-9]+ instructions and [0-9]+ frames? \([0-9]+ ms\)\n)";
}

// Built by appending: GCC 12 at -O3 warns (-Wrestrict) about "^" + std::string.
std::string wholeLine(const std::string& pattern) {
    // Wraps the pattern in ^ and $. In std::regex's default ECMAScript grammar these match only at
    // the ends of the whole text, so stopLine's trailing "\n" followed by "$" demands output of
    // exactly that one line.
    std::string line(1, '^');
    line.append(pattern).push_back('$');
    return line;
}

struct StopCase {
    const char* what;
    std::string image;
    std::vector<std::string> arguments;
    // Expected exit status: 0 when a stop condition ends the run, 3 when the time bound is reached
    // first.
    int status;
    std::string out; // regular expressions
    std::string err;
};

// Each case's arguments come after the image. Spin's loop spans 0x80000400 to 0x80000408, so the
// PC after five million instructions may be any of the three. With --instructions 3 on compute,
// the three counted are the two li and the addu from the entry, which leaves the PC at 0x8000040C.
// With --frames 1000 and --instructions 5000000 together, the instruction count is reached first.
// Spin never starts the video interface, so no frame is ever counted and only the two-second bound
// ends it, with status 3.
TEST_F(Emulator, EachStopConditionEndsTheRunAndTheTimeBoundFailsIt) {
    const StopCase cases[] = {
        {"an idle loop", compute_, {}, 0,
         wholeLine(stopLine(compute_, "idle loop at 0x80000430")), "^$"},
        {"frames", frames_, {"--frames", "3"}, 0,
         "^frames\\.bin: frame count reached at 0x800004[0-9A-F]{2} after [0-9]+ instructions "
         "and 3 frames \\([0-9]+ ms\\)\n$",
         "^$"},
        {"instructions", spin_, {"--instructions=5000000"}, 0,
         "^spin\\.bin: instruction count reached at 0x8000040[048] after 5000000 instructions and "
         "0 frames \\([0-9]+ ms\\)\n$",
         "^$"},
        {"instructions counted from the program's entry, not in the boot code", compute_,
         {"--instructions", "3"}, 0,
         "^compute\\.bin: instruction count reached at 0x8000040C after 3 instructions and 0 "
         "frames \\([0-9]+ ms\\)\n$",
         "^$"},
        {"the first condition reached", frames_, {"--frames", "1000", "--instructions", "5000000"},
         0, "^frames\\.bin: instruction count reached at 0x800004[0-9A-F]{2} after 5000000 ",
         "^$"},
        {"the time bound, frames asked of a program that has no video", spin_,
         {"--frames", "1", "--seconds", "2"}, 3, "^$",
         "^n64shot: spin\\.bin: the time bound of 2 seconds was reached at 0x[0-9A-F]{8} after "
         "[0-9]+ instructions and 0 frames; for a program that does not end in an idle loop, "
         "give --frames N \\(counted only while the video interface runs\\) or --instructions "
         "N\n$"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An immediately invoked lambda builds the argument list, with the image first and then
        // the case's own arguments.
        const ChildRun run = shoot([&] {
            std::vector<std::string> arguments{c.image};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            return arguments;
        }());
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // Uses regex_search rather than regex_match. A pattern without a trailing $, like the
        // first-condition case's, therefore checks only the start of the output.
        EXPECT_TRUE(std::regex_search(run.out, std::regex(c.out))) << run.out;
        EXPECT_TRUE(std::regex_search(run.err, std::regex(c.err))) << run.err;
    }
}

TEST_F(Emulator, DumpsHexLinesToStandardOutputAndRawBytesToAFile) {
    // The first three addresses name RDRAM three ways: KSEG0 0x80200000, physical 0x200000 and
    // KSEG1 0xA0200004, and the output shows them to hold the same bytes. 4194303 is decimal for
    // 0x3FFFFF, the last byte. A third field names a file, which receives the raw bytes and adds
    // no line to standard output.
    const ChildRun run = shoot({compute_, "--dump", "0x80200000:8", "--dump=0x200000:20",
                                "--dump", "0xA0200004:4:word.bin", "--dump", "4194303:1"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Drops the stop line, whose time in ms varies from run to run.
    const std::string afterStopLine = run.out.substr(run.out.find('\n') + 1);
    // Each hex line starts with the address as it was given, in eight hex digits, and holds at
    // most 16 bytes. The 20-byte dump therefore splits into lines at 00200000 and 00200010.
    EXPECT_EQ(afterStopLine,
              "80200000: 00 00 00 0c 12 34 56 78\n"
              "00200000: 00 00 00 0c 12 34 56 78 00 00 00 00 00 00 00 00\n"
              "00200010: 00 00 00 00\n"
              "003fffff: 00\n");
    EXPECT_EQ(bytesOf(folder() / "word.bin"), (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(run.err, "");
}

TEST_F(Emulator, ExpectationsThatHoldPassAndEachThatFailsIsNamed) {
    // Expected bytes may be written as one run of hex digits or as spaced pairs. 0x200007=78
    // checks the last byte of the word $12345678 stored at offset 4, since memory is big-endian.
    const ChildRun good = shoot({compute_, "--expect", "0x80200000=0000000c", "--expect",
                                 "0xA0200004=12 34 56 78", "--expect", "0x200007=78"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.err, "");

    // One expectation holds (offset 4) and two fail. The status is 1, and each failing expectation
    // gets its own line, in argument order, with the expected and found bytes as spaced pairs.
    // Nothing was stored at 0x80200008, so 00 is found there.
    const ChildRun bad = shoot({compute_, "--expect", "0x80200000=0000000d", "--expect",
                                "0x80200004=12345678", "--expect", "0x80200008=ff",
                                "--dump", "0x80200000:4"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "n64shot: compute.bin: at 0x80200000 expected 00 00 00 0d, found 00 00 00 0c\n"
                       "n64shot: compute.bin: at 0x80200008 expected ff, found 00\n");
    EXPECT_NE(bad.out.find("80200000: 00 00 00 0c\n"), std::string::npos)
        << "the dump is written all the same: " << bad.out;
}

TEST_F(Emulator, RegistersAndThePcWhereTheProgramStopped) {
    const ChildRun run = shoot({compute_, "--regs"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    // Splits the output at each '\n' into lines without the newline.
    for (std::size_t at = 0; at < run.out.size();) {
        const std::size_t end = run.out.find('\n', at);
        lines.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    // The stop line, the pc line, the 32 general registers, then hi and lo: 36 lines.
    ASSERT_EQ(lines.size(), 1u + 1 + 32 + 2) << run.out;
    // multu of $FFFF by $FFFF gives $FFFE0001. That fits in 32 bits, so hi is 0, and lo, a
    // negative 32-bit word, reads sign-extended as fffffffffffe0001. Register names are padded to
    // five columns and values use lower-case hex.
    const std::string expected[] = {
        "pc   80000430",
        "zero 0000000000000000",
        "t0   0000000000000005",
        "t1   0000000000000007",
        "t2   000000000000000c",
        "t3   ffffffff80200000", // 32-bit values are sign-extended to 64 bits
        "t4   0000000012345678",
        "s0   ffffffffffffffff",
        "a0   000000000000ffff",
        "hi   0000000000000000",
        "lo   fffffffffffe0001",
    };
    // Order is not checked here, apart from the two fixed positions below.
    for (const std::string& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << run.out;
    // Index 0 is the stop line, so pc leads the register lines, and hi directly follows the 32
    // general registers at index 1+1+32 = 34.
    EXPECT_EQ(lines[1], "pc   80000430");
    EXPECT_EQ(lines[34], "hi   0000000000000000");
}

// `image` with the entry address of its header changed; the boot code loads
// the program there.
std::string withEntry(const std::filesystem::path& folder, const std::string& image,
                      std::uint32_t entry, const std::string& name) {
    std::vector<std::uint8_t> bytes = bytesOf(folder / image);
    // Header bytes 8 to 11 hold the entry address big-endian; for 0x80100000 they become 80 10 00
    // 00. The copy is written under `name` in the same folder, and the original image is left as
    // it is.
    for (int i = 0; i < 4; ++i)
        bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(entry >> (24 - 8 * i));
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return name;
}

// One --instructions N run with the --regs lines it must print. The first line must be the pc
// line, which the test reuses to build the expected stop line.
struct CountCase {
    const char* what;
    std::string image;
    std::string count;
    std::vector<std::string> lines; // of --regs, each one expected
};

// In spin, j and its delay-slot nop count as one instruction. Five from 0x80000400 therefore go
// addiu, j, addiu, j, addiu and leave the PC at 0x80000404. The moved image runs the same first
// three instructions, but from 0x80100000.
TEST_F(Emulator, InstructionsAreThoseOfTheProgramFromItsEntryAddress) {
    // The registers are those left by the first N instructions at the entry; the
    // PC is the next one.
    const std::string moved = withEntry(folder(), compute_, 0x80100000, "moved.bin");
    const CountCase cases[] = {
        {"the first instruction", compute_, "1", {"pc   80000404", "t0   0000000000000005"}},
        {"three", compute_, "3",
         {"pc   8000040c", "t0   0000000000000005", "t1   0000000000000007",
          "t2   000000000000000c"}},
        {"from an entry address elsewhere", moved, "3",
         {"pc   8010000c", "t1   0000000000000007", "t2   000000000000000c"}},
        {"a branch and its delay slot as one", spin_, "5", {"pc   80000404"}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildRun run = shoot({c.image, "--instructions", c.count, "--regs"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        // Takes the hex after "pc   " (five characters) and upper-cases it, because the stop line
        // prints the PC in upper case: "8000040c" becomes "8000040C".
        std::string pc = c.lines[0].substr(5);
        std::transform(pc.begin(), pc.end(), pc.begin(), [](char d) {
            return static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
        });
        std::string stopped = " instruction count reached at 0x";
        stopped.append(pc).append(" after ").append(c.count);
        EXPECT_NE(run.out.find(stopped), std::string::npos) << run.out;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\n" << run.out;
    }
}

// frames_ keeps taking video interrupts, so what this checks is that three million instructions
// counted from the entry land on identical registers and memory in every run.
TEST_F(Emulator, RepeatedRunsStopAtTheSameInstructionWithTheSameRegisters) {
    // Frames and interrupts come in, and the boot code's length is not counted.
    const std::vector<std::string> arguments{frames_, "--instructions", "3000000", "--regs",
                                             "--dump", "0x80200000:4"};
    // Removes the "(N ms)" part of the stop line, the only part expected to differ between runs.
    const auto withoutTime = [](const std::string& out) {
        return std::regex_replace(out, std::regex("\\([0-9]+ ms\\)"), "");
    };
    const ChildRun first = shoot(arguments);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find(" after 3000000 instructions and "), std::string::npos) << first.out;
    // The stop line, pc, 32 registers, hi, lo and one dump line: 37 newlines.
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1 + 1 + 32 + 2 + 1)
        << first.out;
    // Two more runs, each compared with the first.
    for (int again = 0; again < 2; ++again) {
        const ChildRun run = shoot(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(withoutTime(run.out), withoutTime(first.out));
    }
}

TEST_F(Emulator, QuietUnlessAskedForTheCoresMessages) {
    // Without --verbose, standard error stays empty and standard output holds only the stop line.
    const ChildRun quiet = shoot({compute_});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(std::count(quiet.out.begin(), quiet.out.end(), '\n'), 1) << quiet.out;

    const ChildRun verbose = shoot({compute_, "--verbose"});
    EXPECT_EQ(verbose.status, 0);
    // With --verbose, the core's messages go to standard error under the prefix "mupen64plus: ".
    EXPECT_NE(verbose.err.find("mupen64plus: "), std::string::npos) << verbose.err;
}

TEST_F(Emulator, AByteSwappedImageRunsLikeTheNativeOne) {
    std::vector<std::uint8_t> image = bytesOf(folder() / compute_);
    // Swaps each pair of bytes, giving the byte-swapped layout saved as .v64; an odd last byte
    // would stay in place.
    for (std::size_t at = 0; at + 1 < image.size(); at += 2)
        std::swap(image[at], image[at + 1]);
    std::ofstream(folder() / "compute.v64", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // A single expectation covers both stored words at once, 0x0000000C and then 0x12345678.
    const ChildRun run = shoot({"compute.v64", "--expect", "0x80200000=0000000c12345678"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(wholeLine(stopLine("compute.v64", "idle loop at 0x80000430")))))
        << run.out;
}

struct BadInput {
    const char* what;
    std::vector<std::string> arguments;
    std::string err;
};

TEST_F(Emulator, BadInputEndsWithStatusTwoAndSaysWhy) {
    // Writes a text file for the not-an-image case. short.bin takes the first 2048 bytes of the
    // compute image, so it starts with a real header but is shorter than the 4096-byte boot area.
    std::ofstream(folder() / "notes.txt") << "Not a ROM image at all.\n";
    const std::vector<std::uint8_t> image = bytesOf(folder() / compute_);
    std::ofstream(folder() / "short.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), 2048);
    const std::string tryHelp = "Try 'n64shot --help' for more information.\n";
    // Every case must end with status 2 and exactly this standard error. The usage and address
    // errors add the help hint, while the open and write errors give the system's reason text.
    // 0x3FFFFF=0000 asks for two bytes where only one is left.
    const BadInput cases[] = {
        {"no image", {}, "n64shot: no ROM image given\n" + tryHelp},
        {"a missing file", {"missing.bin"},
         "n64shot: cannot open missing.bin: No such file or directory\n"},
        {"a file that is no ROM image", {"notes.txt"},
         "n64shot: notes.txt is not an N64 ROM image: it starts with 4e 6f 74 20, not with 80 37 "
         "12 40 (or 37 80 40 12, byte-swapped)\n"},
        {"a short file", {"short.bin"},
         "n64shot: short.bin is too short for an N64 ROM image: 2048 bytes, where its boot area "
         "alone takes 4096\n"},
        {"an address past the 4 MB of RDRAM", {compute_, "--dump", "0x80400000:4"},
         "n64shot: --dump 0x80400000:4: bad address 0x80400000: RDRAM is 4 MB: 0x0 to 0x3FFFFF, "
         "0x80000000 to 0x803FFFFF (KSEG0) or 0xA0000000 to 0xA03FFFFF (KSEG1)\n" + tryHelp},
        {"an expectation that runs past RDRAM", {compute_, "--expect", "0x3FFFFF=0000"},
         "n64shot: --expect 0x3FFFFF=0000: bad address: 2 bytes from 0x003FFFFF run past the end "
         "of RDRAM; RDRAM is 4 MB: 0x0 to 0x3FFFFF, 0x80000000 to 0x803FFFFF (KSEG0) or "
         "0xA0000000 to 0xA03FFFFF (KSEG1)\n" + tryHelp},
        {"a dump file that cannot be written", {compute_, "--dump", "0:4:no/such/folder.bin"},
         "n64shot: cannot write no/such/folder.bin: No such file or directory\n"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildRun run = shoot(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(Emulator, APictureOfAProgramThatShowsNoneFails) {
    // compute never sets up the video interface, so asking for a PNG ends with status 1 and
    // creates no file.
    const ChildRun run = shoot({compute_, "shot.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "n64shot: compute.bin: no picture for shot.png: the video interface shows "
                       "no 16- or 32-bit framebuffer\n");
    EXPECT_FALSE(std::filesystem::exists(folder() / "shot.png"));
}

// The core library n64shot loads, found through a folder that holds a copy of
// it alone: as if the RSP plugin were not installed.
std::function<void()> withoutRspPlugin(const std::filesystem::path& folder) {
    // Copies the core library, resolved through symbolic links by canonical, alone into
    // FOLDER/core, with no mupen64plus subfolder beside it. overwrite_existing lets later cases
    // reuse the copy.
    const std::filesystem::path copy =
        folder / "core" / std::filesystem::path(CORE_LIBRARY).filename();
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(std::filesystem::canonical(CORE_LIBRARY), copy,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string path = copy.parent_path().string();
    // The returned function points LD_LIBRARY_PATH at that folder; it is handed to runChild rather
    // than called here.
    return [path] { ::setenv("LD_LIBRARY_PATH", path.c_str(), 1); };
}

// Looks for the plugin in the mupen64plus folder beside CORE_LIBRARY.
bool rspPluginInstalled() {
    return std::filesystem::exists(std::filesystem::path(CORE_LIBRARY).parent_path() /
                                   "mupen64plus" / "mupen64plus-rsp-z64.so");
}

struct RspCase {
    const char* what;
    std::vector<std::string> arguments;
    // When true, the run is given withoutRspPlugin's function, so the copied core sees no plugin.
    bool pluginHidden;
    int status;
    std::string err; // a regular expression
};

// `ran` wants the halted flag 1 and the DMEM word $00005A5A as one 8-byte expectation. `failed`
// matches a wait loop that gave up (flag 0) with any four DMEM bytes, since [0-9a-f ]{11} is "xx
// xx xx xx". With the plugin hidden, the default falls back to the core's dummy, but --rsp=lle
// refuses with status 2.
TEST_F(Emulator, RspRunsMicrocodeWithThePluginAndNotWithoutIt) {
    if (!rspPluginInstalled())
        GTEST_SKIP() << "the RSP plugin mupen64plus-rsp-z64 is not installed";
    const std::string ran = "--expect=0x80200000=0000000100005a5a";
    const std::string failed = "^n64shot: microcode\\.bin: at 0x80200000 expected 00 00 00 01 "
                               "00 00 5a 5a, found 00 00 00 00 [0-9a-f ]{11}\n$";
    const RspCase cases[] = {
        {"the plugin by default", {microcode_, ran}, false, 0, "^$"},
        {"the plugin asked for", {microcode_, "--rsp=lle", ran}, false, 0, "^$"},
        {"the dummy asked for", {microcode_, "--rsp", "none", ran}, false, 1, failed},
        {"the dummy by default where the plugin is missing", {microcode_, ran}, true, 1, failed},
        {"the plugin, named with --verbose", {microcode_, "--verbose"}, false, 0,
         "^n64shot: RSP: the plugin /.*/mupen64plus/mupen64plus-rsp-z64\\.so\n"},
        {"the dummy, named with --verbose", {microcode_, "--verbose"}, true, 0,
         "^n64shot: RSP: the core's dummy, which runs no microcode\n"},
        {"the plugin asked for where it is missing", {microcode_, "--rsp=lle", ran}, true, 2,
         "^n64shot: --rsp=lle needs the RSP plugin mupen64plus-rsp-z64, which is not installed "
         "\\(no .*/core/mupen64plus/mupen64plus-rsp-z64\\.so\\); install it, or run with "
         "--rsp=none\n$"},
    };
    for (const RspCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv{"n64shot"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // Calls runChild directly, not shoot, to pass the environment function; the cases that
        // keep the plugin pass an empty std::function.
        const ChildRun run = runChild(argv, folder(), programPath("n64shot"),
                                      c.pluginHidden ? withoutRspPlugin(scratch_.root())
                                                     : std::function<void()>());
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_TRUE(std::regex_search(run.err, std::regex(c.err))) << run.err;
        const std::string stopped = stopLine(microcode_, "idle loop at 0x800004[0-9A-F]{2}");
        // A usage error (status 2) prints no stop line. Every other case idles in the microcode
        // program's done loop.
        if (c.status != 2)
            EXPECT_TRUE(std::regex_search(run.out, std::regex(wholeLine(stopped)))) << run.out;
        else
            EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace vortel::emulator
