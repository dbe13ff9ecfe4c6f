// n64shot's command line: files and GNU-style long options in any order.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "n64shot/shot_options.h"

namespace vortel::emulator {
namespace {

// Turns literal words into the vector parseCommandLine takes; the first word is already an
// argument, here the image.
CommandLine parse(std::initializer_list<const char*> words) {
    const std::vector<std::string> arguments(words.begin(), words.end());
    return parseCommandLine(arguments);
}

// An image alone gives no frame bound (0), no instruction bound, a 60-second wall-clock bound, no
// picture, no register or verbose output, and the Default RSP.
TEST(CommandLine, ImageAloneRunsWithTheDefaultBound) {
    const CommandLine line = parse({"prog.bin"});
    ASSERT_EQ(line.kind, CommandLineKind::Run) << line.error;
    EXPECT_EQ(line.options.image, "prog.bin");
    EXPECT_EQ(line.options.picture, "");
    EXPECT_EQ(line.options.limits.maxFrames, 0u);
    EXPECT_EQ(line.options.limits.maxInstructions, 0u) << "no instruction budget unless asked";
    EXPECT_EQ(line.options.limits.maxWallTime, std::chrono::seconds(60));
    EXPECT_FALSE(line.options.registers);
    EXPECT_FALSE(line.options.verbose);
    EXPECT_EQ(line.options.rsp, RspChoice::Default) << "the RSP is chosen by what is installed";
}

// The first word that is not an option is the image and the second is the picture, wherever
// options fall among them. An option's value may be the next word or follow '='. --dump and
// --expect may repeat and keep their command-line order, and a number may be written in hex, as
// 0x1000 is.
TEST(CommandLine, OptionsBeforeBetweenAndAfterTheFiles) {
    const CommandLine line =
        parse({"--frames", "60", "prog.bin", "--instructions=0x1000", "shot.png", "--seconds",
               "5", "--regs", "--verbose", "--dump", "0x80200000:16", "--dump=0:4:raw.bin",
               "--expect", "0x80300000=0000002a", "--expect=0x80300004=ff"});
    ASSERT_EQ(line.kind, CommandLineKind::Run) << line.error;
    const ShotOptions& options = line.options;
    EXPECT_EQ(options.image, "prog.bin");
    EXPECT_EQ(options.picture, "shot.png");
    EXPECT_EQ(options.limits.maxFrames, 60u);
    EXPECT_EQ(options.limits.maxInstructions, 0x1000u);
    EXPECT_EQ(options.limits.maxWallTime, std::chrono::seconds(5));
    EXPECT_TRUE(options.registers);
    EXPECT_TRUE(options.verbose);
    ASSERT_EQ(options.dumps.size(), 2u);
    EXPECT_EQ(options.dumps[0].range.address, 0x80200000u);
    EXPECT_EQ(options.dumps[0].file, "");
    EXPECT_EQ(options.dumps[1].file, "raw.bin");
    ASSERT_EQ(options.expectations.size(), 2u);
    EXPECT_EQ(options.expectations[0].bytes, (std::vector<std::uint8_t>{0, 0, 0, 0x2a}));
    EXPECT_EQ(options.expectations[1].range.address, 0x80300004u);
}

// --fr and --reg are unique prefixes of --frames and --regs. After "--" every word is a file, even
// one starting with dashes, and "-" is taken as an ordinary picture name.
TEST(CommandLine, UnambiguousAbbreviationsAndTheEndOfOptions) {
    const CommandLine line = parse({"--fr", "3", "--reg", "--", "--odd name.bin", "-"});
    ASSERT_EQ(line.kind, CommandLineKind::Run) << line.error;
    EXPECT_EQ(line.options.limits.maxFrames, 3u);
    EXPECT_TRUE(line.options.registers);
    EXPECT_EQ(line.options.image, "--odd name.bin");
    EXPECT_EQ(line.options.picture, "-");
}

// The value may be the next word or follow '=', the name may be abbreviated, and the last --rsp
// given wins.
TEST(CommandLine, RspChoiceInEachSpelling) {
    const struct {
        std::initializer_list<const char*> words;
        RspChoice rsp;
    } cases[] = {
        {{"a.bin", "--rsp=lle"}, RspChoice::Lle},
        {{"a.bin", "--rsp", "none"}, RspChoice::None},
        {{"--rs=none", "a.bin"}, RspChoice::None},
        {{"a.bin", "--rsp=none", "--rsp=lle"}, RspChoice::Lle},
    };
    for (const auto& c : cases) {
        const CommandLine line =
            parseCommandLine(std::vector<std::string>(c.words.begin(), c.words.end()));
        ASSERT_EQ(line.kind, CommandLineKind::Run) << line.error;
        // The second word tells the cases apart in a failure message.
        EXPECT_EQ(line.options.rsp, c.rsp) << *std::next(c.words.begin());
    }
}

// --help and --version give their own kind even after an image, and --vers is a unique prefix
// where --ver is not.
TEST(CommandLine, HelpAndVersion) {
    EXPECT_EQ(parse({"--help"}).kind, CommandLineKind::Help);
    EXPECT_EQ(parse({"prog.bin", "--help"}).kind, CommandLineKind::Help);
    EXPECT_EQ(parse({"--version"}).kind, CommandLineKind::Version);
    EXPECT_EQ(parse({"--vers"}).kind, CommandLineKind::Version);
}

// Words for one command line and the start of the error message expected for them.
struct BadLine {
    std::initializer_list<const char*> words;
    const char* error;
};

TEST(CommandLine, SaysWhatIsWrong) {
    // Options alone still lack an image, and a third file is refused. Single-dash words are
    // unknown, since only long options exist. An ambiguous prefix lists every candidate. Numbers
    // run from 1 up to a bound: 2^64 − 1 for --frames and 86400, one day, for --seconds. --dump
    // and --expect errors show the option and value before the parser's message. RSP values are
    // case-sensitive, and "--rsp=" reaches the value check while "--rsp" with no value does not.
    const BadLine cases[] = {
        {{}, "no ROM image given"},
        {{"--regs"}, "no ROM image given"},
        {{"a.bin", "b.png", "c"}, "one ROM image and at most one PNG file, not 'c' as well"},
        {{"a.bin", "--bogus"}, "unknown option '--bogus'"},
        {{"a.bin", "-r"}, "unknown option '-r'"},
        {{"a.bin", "--ver"}, "option '--ver' is ambiguous; possibilities: '--verbose' '--version'"},
        {{"a.bin", "--frames"}, "option '--frames' needs a value"},
        {{"a.bin", "--regs=yes"}, "option '--regs' takes no value"},
        {{"a.bin", "--frames", "0"}, "--frames 0: give a number from 1 to 18446744073709551615"},
        {{"a.bin", "--frames", "ten"}, "--frames ten: give a number from 1 to"},
        {{"a.bin", "--instructions=-5"}, "--instructions -5: give a number from 1 to"},
        {{"a.bin", "--seconds", "86401"}, "--seconds 86401: give a number from 1 to 86400"},
        {{"a.bin", "--dump", "0x80400000:4"}, "--dump 0x80400000:4: bad address 0x80400000"},
        {{"a.bin", "--expect", "0x80000000=0"}, "--expect 0x80000000=0: bad bytes '0'"},
        {{"a.bin", "--rsp=hle"}, "--rsp hle: give lle or none"},
        {{"a.bin", "--rsp=LLE"}, "--rsp LLE: give lle or none"},
        {{"a.bin", "--rsp="}, "--rsp : give lle or none"},
        {{"a.bin", "--rsp"}, "option '--rsp' needs a value"},
        {{"a.bin", "--r"}, "option '--r' is ambiguous; possibilities: '--rsp' '--regs'"},
    };
    for (const BadLine& c : cases) {
        const CommandLine line = parseCommandLine(std::vector<std::string>(c.words.begin(), c.words.end()));
        EXPECT_EQ(line.kind, CommandLineKind::Error) << c.error;
        // Starts-with test: the expected text is a prefix of the error.
        EXPECT_EQ(line.error.rfind(c.error, 0), 0u) << line.error;
    }
}

} // namespace
} // namespace vortel::emulator
