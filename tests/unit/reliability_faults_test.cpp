// Faults that a file in a test folder cannot hold: reads that fail, labels
// named like every kind of built-in, files that only an unprivileged user
// cannot read, writes that the kernel rejects, and a 4 GB image. Each checks
// the message, the exit status and that no input changed.

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assembler/run_sequence.h"
#include "platform/text_file.h"
#include "tests/unit/reliability_child_process.h"

namespace vortel::testing {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// An image whose checksummed range holds a pattern, with the native magic.
std::string nativeImage(std::size_t size) {
    std::string image(size, '\0');
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    image.replace(0, 4, "\x80\x37\x12\x40", 4);
    return image;
}

TEST(ReliabilityTextReader, ReadErrorIsNotTheEndOfAnEmptyFile) {
    // Reads of the process's own memory file at address 0 fail, even for root.
    TextReader failing;
    ASSERT_TRUE(failing.open("/proc/self/mem"));
    std::string line;
    failing.readLine(line, 254);
    EXPECT_TRUE(failing.atEnd());
    EXPECT_TRUE(failing.failed());

    ScratchDirectory scratch;
    writeBytes(scratch.work() / "empty.asm", "");
    TextReader empty;
    ASSERT_TRUE(empty.open((scratch.work() / "empty.asm").string()));
    empty.readLine(line, 254);
    EXPECT_TRUE(empty.atEnd());
    EXPECT_FALSE(empty.failed());
}

// runAssembler works in the current directory, as the program does.
class InProcessRun : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(scratch_.work());
    }
    void TearDown() override { fs::current_path(previous_); }

    int assemble(const std::string& source) {
        writeBytes("prog.asm", source);
        FakeTickClock clock;
        NoWaitConsoleKey key;
        console_.str("");
        RunEnvironment environment{console_, clock, key};
        return runAssembler({"vortel", "prog"}, environment);
    }
    std::string console() const { return console_.str(); }

private:
    ScratchDirectory scratch_;
    fs::path previous_;
    std::ostringstream console_;
};

struct LabelCase {
    const char* label;
    bool accepted;
};

class BuiltinNameLabel : public InProcessRun, public ::testing::WithParamInterface<LabelCase> {};

// Registers by name, number and two-digit number, COP0 registers by name and
// number, "pc", in any case: each is already defined. Mnemonics, directives
// and keywords are not symbols.
TEST_P(BuiltinNameLabel, CollidesOnlyWithSymbols) {
    const LabelCase& param = GetParam();
    const std::string line = std::string(param.label) + ": nop";
    const int status = assemble(" nop\n" + line + "\n");
    if (param.accepted) {
        EXPECT_EQ(status, 0) << console();
        return;
    }
    EXPECT_EQ(status, 2);
    EXPECT_NE(console().find("\nError prog.asm 2: Symbol already defined.\n" + line +
                             "\nFatal error, assembly must halt.\n"),
              std::string::npos)
        << console();
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, BuiltinNameLabel,
    ::testing::Values(LabelCase{"zero", false}, LabelCase{"SP", false}, LabelCase{"s8", false},
                      LabelCase{"r31", false}, LabelCase{"R07", false}, LabelCase{"Status", false},
                      LabelCase{"c07", false}, LabelCase{"ErrorEPC", false},
                      LabelCase{"pc", false}, LabelCase{"nop", true}, LabelCase{"equ", true},
                      LabelCase{"incbin", true}, LabelCase{"li", true}, LabelCase{"r32", true},
                      LabelCase{"c32", true}),
    [](const auto& info) { return std::string(info.param.label); });

constexpr fs::perms READABLE = fs::perms::owner_read | fs::perms::owner_write |
                               fs::perms::group_read | fs::perms::others_read;

// Root reads files whatever their permission bits, so these cases run the
// program as the unprivileged user "nobody" when the tests run as root. The
// program runs from a copy in the scratch folder, started by a path relative to
// the working folder: the user reaches it wherever the build tree and the
// temporary folder are, even below a folder that only root may enter.
constexpr int CANNOT_DROP_PRIVILEGES = 124;

class UnreadableToUser : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::perms everyone = fs::perms::all;
        const fs::perms readOnly = fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec;
        if (::geteuid() == 0) {
            fs::permissions(scratch.root(), everyone);
            fs::permissions(scratch.work(), everyone);
        }
        fs::create_directory(scratch.root() / "bin");
        fs::permissions(scratch.root() / "bin", readOnly);
        for (const char* name : {"vortel", "tarnwick"}) {
            fs::copy_file(programPath(name), scratch.root() / "bin" / name);
            fs::permissions(scratch.root() / "bin" / name, readOnly);
        }
    }
    // Exits with CANNOT_DROP_PRIVILEGES where root cannot become "nobody".
    ChildRun run(const std::vector<std::string>& argv) {
        const bool drop = ::geteuid() == 0;
        return runChild(argv, scratch.work(), fs::path("..") / "bin" / argv.front(), [drop] {
            if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
                         ::setuid(65534) != 0))
                ::_exit(CANNOT_DROP_PRIVILEGES);
        });
    }
    ScratchDirectory scratch;
};

TEST_F(UnreadableToUser, SourceIncludeAndIncbin) {
    struct Case {
        const char* source;
        const char* unreadable;
        const char* message;
        int status;
    };
    const Case cases[] = {
        {" nop\n", "prog.asm", "\nError opening input file prog.asm\n", 2},
        {" nop\n#include secret.inc\n", "secret.inc", "\nError opening input file secret.inc\n", 2},
        {" nop\n incbin \"secret.bin\"\n", "secret.bin", "File not found.\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unreadable);
        writeBytes(scratch.work() / "prog.asm", c.source);
        writeBytes(scratch.work() / c.unreadable, c.source);
        fs::permissions(scratch.work() / c.unreadable, fs::perms::none);
        const ChildRun result = run({"vortel", "prog"});
        if (result.status == CANNOT_DROP_PRIVILEGES)
            GTEST_SKIP() << "root cannot run the program as the user nobody here";
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
        fs::permissions(scratch.work() / c.unreadable, READABLE);
        EXPECT_EQ(slurp(scratch.work() / c.unreadable), c.source);
    }
}

TEST_F(UnreadableToUser, TarnwickImage) {
    const std::string image = nativeImage(8192);
    writeBytes(scratch.work() / "image.z64", image);

    fs::permissions(scratch.work() / "image.z64", fs::perms::none);
    ChildRun result = run({"tarnwick", "image.z64"});
    if (result.status == CANNOT_DROP_PRIVILEGES)
        GTEST_SKIP() << "root cannot run the program as the user nobody here";
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tarnwick: Could not open file 'image.z64' for reading.\n");

    // Readable but not writable for the user: reported, never written.
    fs::permissions(scratch.work() / "image.z64", fs::perms::owner_read | fs::perms::others_read);
    result = run({"tarnwick", "image.z64"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("File opened in read-only mode, new checksum not written.\n"),
              std::string::npos);
    EXPECT_EQ(slurp(scratch.work() / "image.z64"), image);
}

// A file size limit makes the kernel reject writes at and past it (the signal
// it would send is ignored, so the write fails with EFBIG), as a full or
// failing device does.
std::function<void()> rejectWritesFrom(rlim_t limit) {
    return [limit] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit bound {limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &bound) != 0) ::_exit(124);
    };
}

TEST(ReliabilityRejectedWrites, TarnwickLeavesTheImageAsItWas) {
    ScratchDirectory scratch;
    const std::string image = nativeImage(8192);
    writeBytes(scratch.work() / "image.z64", image);
    const ChildRun result = runChild({"tarnwick", "image.z64"}, scratch.work(),
                                     programPath("tarnwick"), rejectWritesFrom(0x10));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("tarnwick: Could not write new checksum to file 'image.z64'!\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("successfully written"), std::string::npos);
    EXPECT_EQ(slurp(scratch.work() / "image.z64"), image);
}

TEST(ReliabilityRejectedWrites, VortelReportsEveryFileItCouldNotWrite) {
    struct Case {
        const char* source;
        rlim_t limit;
        const char* message;
    };
    // The temporary files are small; the output is what grows past the limit.
    const Case cases[] = {
        {" dcb 20000, 1\n", 16384, "Error writing output file.\n"},
        {" nop\n incbin \"big.bin\"\n", 16384, "Error writing output file.\n"},
        {"; comment\n", 4, "\nError writing output file temp.tmp\n"},
        // temp.tmp is 24 bytes and fits; temp2.tmp adds one empty line.
        {"; comment\n", 24, "\nError writing output file temp2.tmp\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ScratchDirectory scratch;
        writeBytes(scratch.work() / "prog.asm", c.source);
        writeBytes(scratch.work() / "big.bin", std::string(20000, 'b'));
        const ChildRun result = runChild({"vortel", "prog"}, scratch.work(), programPath("vortel"),
                                         rejectWritesFrom(c.limit));
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("bytes.\n"), std::string::npos) << "reported as assembled";
        EXPECT_EQ(slurp(scratch.work() / "prog.asm"), c.source);
    }
}

TEST(ReliabilityLargeImage, SparseFourGigabytesOnlyCheckBytesChange) {
    ScratchDirectory scratch;
    const fs::path path = scratch.work() / "big.z64";
    const std::string head = nativeImage(0x2000);
    writeBytes(path, head);
    fs::resize_file(path, std::uintmax_t{4} << 30);

    const ChildRun result =
        runChild({"tarnwick", "big.z64"}, scratch.work(), programPath("tarnwick"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("New checksum successfully written.\n"), std::string::npos);
    EXPECT_EQ(fs::file_size(path), std::uintmax_t{4} << 30);
    std::ifstream in(path, std::ios::binary);
    std::string after(head.size(), '\0');
    in.read(after.data(), static_cast<std::streamsize>(after.size()));
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (i >= 0x10 && i < 0x18) continue;
        ASSERT_EQ(after[i], head[i]) << "offset " << i;
    }
    EXPECT_NE(after.substr(0x10, 8), head.substr(0x10, 8));
}

}  // namespace
}  // namespace vortel::testing
