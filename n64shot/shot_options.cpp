/*
 * Parses n64shot's arguments into a CommandLine. parseCommandLine walks them, collecting anything
 * that is not an option as a file. findOption resolves each long option name, exact or an
 * unambiguous prefix, against the OPTIONS table, and applyOption parses its value into ShotOptions
 * or changes the kind. The first error of any kind ends parsing: failed() returns a fresh
 * CommandLine, so options applied so far are dropped. After the loop, only a Run line has its
 * files checked and assigned.
 */
#include "n64shot/shot_options.h"

#include <limits>
#include <optional>
#include <string_view>

namespace vortel::emulator {

namespace {

// The largest --seconds accepted: one day (24 × 60 × 60).
constexpr std::uint64_t MAX_SECONDS = 86'400;

enum class OptionId {
    Frames,
    Instructions,
    Seconds,
    Dump,
    Expect,
    Rsp,
    Regs,
    Verbose,
    Help,
    Version
};

// takesValue decides whether an option without '=' consumes the next argument.
struct OptionSpec {
    std::string_view name;
    bool takesValue;
    OptionId id;
};

constexpr OptionSpec OPTIONS[] = {
    {"frames", true, OptionId::Frames},   {"instructions", true, OptionId::Instructions},
    {"seconds", true, OptionId::Seconds}, {"dump", true, OptionId::Dump},
    {"expect", true, OptionId::Expect},   {"rsp", true, OptionId::Rsp},
    {"regs", false, OptionId::Regs},
    {"verbose", false, OptionId::Verbose}, {"help", false, OptionId::Help},
    {"version", false, OptionId::Version},
};

// The option `name` stands for: itself, or the one option it is the start of.
const OptionSpec* findOption(std::string_view name, std::string& error) {
    const OptionSpec* found = nullptr;
    std::string candidates;
    int matches = 0;
    for (const OptionSpec& option : OPTIONS) {
        if (option.name == name)
            return &option;
        // An empty name (from "--=x") matches nothing, not every option. "--v" matches verbose and
        // version and fails as ambiguous; "--verb" gives verbose.
        if (!name.empty() && option.name.starts_with(name)) {
            // Candidates are listed in table order, so "--r" lists '--rsp' '--regs'.
            candidates += " '--" + std::string(option.name) + "'";
            found = &option;
            ++matches;
        }
    }
    if (matches == 1)
        return found;
    if (matches == 0)
        error = "unknown option '--" + std::string(name) + "'";
    else
        error = "option '--" + std::string(name) + "' is ambiguous; possibilities:" + candidates;
    return nullptr;
}

std::string parseCount(const OptionSpec& option, std::string_view value, std::uint64_t maximum,
                       std::uint64_t& count) {
    const auto number = parseNumber(value, maximum);
    // Zero is turned away along with whatever parseNumber rejects, so every count limit is at
    // least 1; count is written only on success.
    if (!number || *number == 0)
        return "--" + std::string(option.name) + " " + std::string(value) + ": give a number from 1 to " +
               std::to_string(maximum);
    count = *number;
    return {};
}

// Applies one option with its value to `options`; an error message when the value is bad.
std::string applyOption(const OptionSpec& option, std::string_view value, CommandLine& line) {
    ShotOptions& options = line.options;
    switch (option.id) {
    case OptionId::Frames:
        return parseCount(option, value, std::numeric_limits<std::uint64_t>::max(),
                          options.limits.maxFrames);
    case OptionId::Instructions:
        return parseCount(option, value, std::numeric_limits<std::uint64_t>::max(),
                          options.limits.maxInstructions);
    case OptionId::Seconds: {
        // On a bad value seconds stays 0, but the error makes parseCommandLine return failed(), so
        // that 0 s never reaches a run.
        std::uint64_t seconds = 0;
        std::string error = parseCount(option, value, MAX_SECONDS, seconds);
        options.limits.maxWallTime = std::chrono::seconds(seconds);
        return error;
    }
    case OptionId::Dump: {
        DumpRequest dump;
        const std::string error = parseDump(value, dump);
        // The request is kept even when parsing failed; the error then discards the whole line, as
        // for --expect below.
        options.dumps.push_back(dump);
        return error.empty() ? error : "--dump " + std::string(value) + ": " + error;
    }
    case OptionId::Expect: {
        Expectation expectation;
        const std::string error = parseExpectation(value, expectation);
        options.expectations.push_back(expectation);
        return error.empty() ? error : "--expect " + std::string(value) + ": " + error;
    }
    // A later --rsp overrides an earlier one; no value names Default, which holds only when --rsp
    // is absent.
    case OptionId::Rsp:
        if (value == "lle")
            options.rsp = RspChoice::Lle;
        else if (value == "none")
            options.rsp = RspChoice::None;
        else
            return "--rsp " + std::string(value) + ": give lle or none";
        return {};
    case OptionId::Regs:
        options.registers = true;
        return {};
    case OptionId::Verbose:
        options.verbose = true;
        return {};
    // Help and Version only set the kind and parsing goes on. If both are given the last one wins,
    // and an error later in the line still fails it.
    case OptionId::Help:
        line.kind = CommandLineKind::Help;
        return {};
    case OptionId::Version:
        line.kind = CommandLineKind::Version;
        return {};
    }
    return {};
}

CommandLine failed(std::string error) {
    CommandLine line;
    line.kind = CommandLineKind::Error;
    line.error = std::move(error);
    return line;
}

} // namespace

CommandLine parseCommandLine(std::span<const std::string> arguments) {
    CommandLine line;
    line.kind = CommandLineKind::Run;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-", an empty argument, anything not starting with '-', and everything after "--"
        // is a file.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // There are no short options: "-h" or "-x" fails here.
        if (argument[1] != '-')
            return failed("unknown option '" + argument + "'");
        const std::string_view text = std::string_view(argument).substr(2);
        // The first '=' splits: "--expect=0x400=ab" gives name "expect" and value "0x400=ab";
        // without '=' the whole text is the name.
        const std::size_t equals = text.find('=');
        std::string error;
        const OptionSpec* option = findOption(text.substr(0, equals), error);
        if (option == nullptr)
            return failed(error);
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos)
            value = text.substr(equals + 1);
        // The next argument is taken even if it looks like an option: "--dump --regs" hands
        // "--regs" to --dump. "--dump=" gives an empty value instead.
        if (option->takesValue && !value) {
            if (i + 1 == arguments.size())
                return failed("option '--" + std::string(option->name) + "' needs a value");
            value = arguments[++i];
        }
        // "--regs=" has a value, though empty, so it fails too.
        if (!option->takesValue && value)
            return failed("option '--" + std::string(option->name) + "' takes no value");
        error = applyOption(*option, value.value_or(""), line);
        if (!error.empty())
            return failed(error);
    }
    // Help and Version skip the file checks: "n64shot --help" needs no image.
    if (line.kind != CommandLineKind::Run)
        return line;
    if (files.empty())
        return failed("no ROM image given");
    // files[2] is the first extra argument: "a.z64 b.png c" names 'c'.
    if (files.size() > 2)
        return failed("one ROM image and at most one PNG file, not '" + files[2] + "' as well");
    line.options.image = files[0];
    if (files.size() == 2)
        line.options.picture = files[1];
    return line;
}

// The exit statuses listed here are the EXIT_ constants of shot.h, 0 to 3.
const char* usageText() {
    return "Usage: n64shot <rom image> [<png file>] [options]\n"
           "Boots an N64 ROM image in the mupen64plus emulator core and runs it until it\n"
           "stops; checks and dumps what the program left in memory and writes its screen.\n"
           "\n"
           "The run stops, as a success, at the first of:\n"
           "  an idle loop              a branch or jump to itself\n"
           "  --frames N                N vertical interrupts\n"
           "  --instructions N          N instructions of the program, from its entry\n"
           "  --seconds N               the time bound (default 60): a failure\n"
           "\n"
           "  --dump ADDR:LENGTH[:FILE] RDRAM from ADDR as hex lines, or raw bytes to FILE\n"
           "  --expect ADDR=HEXBYTES    RDRAM from ADDR must hold these bytes (repeatable)\n"
           "  --rsp=lle|none            the RSP: lle runs microcode in mupen64plus-rsp-z64\n"
           "                            (the default where installed), none runs none\n"
           "  --regs                    the CPU registers and the PC where it stopped\n"
           "  --verbose                 the emulator core's own messages too, and the RSP\n"
           "  --help, --version\n"
           "ADDR and LENGTH: decimal, or hex with 0x. ADDR: physical, KSEG0 or KSEG1, in\n"
           "the 4 MB of RDRAM. HEXBYTES: two hex digits a byte, the byte at ADDR first.\n"
           "\n"
           "Exit status: 0 stopped as asked and every expectation held; 1 an expectation\n"
           "failed; 2 bad command line or input, or --rsp=lle without its plugin; 3 the\n"
           "time bound was reached or the emulator core failed.\n";
}

} // namespace vortel::emulator
