// The shared analysis as vortel-lint and the language server run it: the
// preprocessor, passes that go on after errors, the checks and the facts, on
// generated files in a private directory. The input is an options byte, then
// prog.asm and inc.asm separated by "\n@@\n". Checks that no input file is
// touched, that the analysis leaves nothing in the folder it reads from, and
// that the facts point only at files and macros they hold, as the language
// features index them without a check.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "analysis/program_analysis.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::string_view SEPARATOR = "\n@@\n";
constexpr const char* SOURCE_NAME = "prog.asm";
constexpr const char* INCLUDE_NAME = "inc.asm";

// Options: bit 0 a ROM image, bit 1 every check on, bit 2 the folder given as
// the base directory (else the process's own), bit 3 the include as an
// editor's unsaved text over what the disk holds, bit 4 the source too.
constexpr std::uint8_t OPTION_ROM = 1;
constexpr std::uint8_t OPTION_ALL_CHECKS = 2;
constexpr std::uint8_t OPTION_BASE_DIRECTORY = 4;
constexpr std::uint8_t OPTION_UNSAVED_INCLUDE = 8;
constexpr std::uint8_t OPTION_UNSAVED_SOURCE = 16;

std::string& scratchDirectory() {
    static std::string path;
    return path;
}

void checkFacts(const vortel::analysis::ProgramFacts& facts) {
    const std::size_t files = facts.files.size();
    if (facts.filePaths.size() != files) std::abort();
    for (const auto& symbol : facts.symbols)
        if (symbol.file >= files) std::abort();
    for (const auto& macro : facts.macros)
        if (macro.file >= files) std::abort();
    for (const auto& call : facts.macroCalls)
        if (call.file >= files || call.macro >= facts.macros.size()) std::abort();
    for (const auto& line : facts.lines)
        if (std::size_t{line.textStart} + line.textLength > facts.texts.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratchDirectory() = vortel::fuzz::enterScratchDirectory("vortel-fuzz-analysis") + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    vortel::fuzz::clearCurrentDirectory();

    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = rest.find(SEPARATOR);
    const std::string source(rest.substr(0, split));
    const std::string include =
        split == std::string_view::npos ? std::string() : std::string(rest.substr(split + SEPARATOR.size()));
    vortel::fuzz::writeFile(SOURCE_NAME, source);
    vortel::fuzz::writeFile(INCLUDE_NAME, include);

    vortel::analysis::AnalysisOptions analysisOptions;
    analysisOptions.sourceName = SOURCE_NAME;
    analysisOptions.romImage = (options & OPTION_ROM) != 0;
    analysisOptions.checks = vortel::analysis::defaultChecks(analysisOptions.romImage);
    if (options & OPTION_ALL_CHECKS) analysisOptions.checks.enabled.fill(true);
    const bool base = (options & OPTION_BASE_DIRECTORY) != 0;
    if (base) analysisOptions.baseDirectory = scratchDirectory();
    // Unsaved text differs from the disk's, so a read of the wrong one shows.
    std::map<std::string, std::string> unsaved;
    const std::string prefix = base ? scratchDirectory() : std::string();
    if (options & OPTION_UNSAVED_INCLUDE) unsaved[prefix + INCLUDE_NAME] = include + "\n nop\n";
    if (options & OPTION_UNSAVED_SOURCE) unsaved[prefix + SOURCE_NAME] = source + "\n nop\n";
    if (!unsaved.empty()) analysisOptions.unsavedFiles = &unsaved;
    analysisOptions.collectFacts = true;

    const vortel::analysis::Analysis result = vortel::analysis::analyzeProgram(analysisOptions);
    if (!result.failure.empty() || result.cancelled) std::abort();
    checkFacts(result.facts);
    const int status = vortel::analysis::statusOf(result.findings);
    if (status < 0 || status > 2) std::abort();

    // The analysis works elsewhere: the folder holds the inputs as written, and nothing else.
    if (vortel::fuzz::readFile(SOURCE_NAME) != source || vortel::fuzz::readFile(INCLUDE_NAME) != include)
        std::abort();
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("."))
        ++entries;
    if (entries != 2) std::abort();
    return 0;
}
