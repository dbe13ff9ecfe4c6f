// What the analysis keeps of a program: where names are defined and the
// values the last pass gave them, every line's address and bytes, macro
// calls with their expansions, and the files it read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "analysis/program_analysis.h"

namespace vortel::analysis {
namespace {

class AnalysisFacts : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("vortel-facts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    Analysis analyze(const std::string& source) {
        AnalysisOptions options;
        options.sourceName = source;
        options.checks = defaultChecks(false);
        options.collectFacts = true;
        return analyzeProgram(options);
    }

    std::filesystem::path folder_;
};

const SymbolFact* symbolNamed(const ProgramFacts& facts, const std::string& name) {
    for (const SymbolFact& symbol : facts.symbols)
        if (symbol.name == name) return &symbol;
    return nullptr;
}

TEST_F(AnalysisFacts, NamesLinesAndBytesAsTheLastPassLeftThem) {
    const std::string include = write("defs.inc", "SCREEN equ $A4400000\n");
    const std::string source = write("main.asm",
                                     "#include \"" + include + "\"\n"
                                     " org $80001000\n"
                                     "start lui t0, SCREEN>16\n"
                                     " j later\n"
                                     " nop\n"
                                     "later nop\n");
    const Analysis result = analyze(source);
    ASSERT_TRUE(result.failure.empty());
    EXPECT_TRUE(result.findings.empty());
    const ProgramFacts& facts = result.facts;
    EXPECT_TRUE(facts.complete);
    EXPECT_EQ(facts.size, 16u);

    const SymbolFact* screen = symbolNamed(facts, "screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->origin, SymbolOrigin::Equ);
    EXPECT_EQ(facts.files[screen->file], include);
    EXPECT_EQ(screen->line, 1u);
    EXPECT_EQ(screen->value, 0xA4400000u);
    // A forward reference: known only from the second pass on.
    const SymbolFact* later = symbolNamed(facts, "later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->origin, SymbolOrigin::Label);
    EXPECT_EQ(facts.files[later->file], source);
    EXPECT_EQ(later->line, 6u);
    EXPECT_EQ(later->value, 0x8000100Cu);
    EXPECT_TRUE(later->known);

    // The line of 'j later': its address and the word the last pass wrote.
    const LineFact* jump = nullptr;
    for (const LineFact& line : facts.lines)
        if (facts.files[line.file] == source && line.line == 4) jump = &line;
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->address, 0x80001004u);
    ASSERT_EQ(jump->byteCount, 4u);
    const std::uint8_t* word = facts.bytes.data() + jump->firstByte;
    EXPECT_EQ((word[0] << 24) | (word[1] << 16) | (word[2] << 8) | word[3],
              0x08000403);  // j to $8000100C
    EXPECT_EQ(facts.openedFiles, (std::vector<std::string>{source, include}));
}

TEST_F(AnalysisFacts, MacroCallsKeepTheirDefinitionAndExpansion) {
    const std::string source = write("macros.asm",
                                     "#define STORE(R, A) sw R, A(zero)\n"
                                     " org $80000000\n"
                                     "  STORE(t1, 8)\n");
    const Analysis result = analyze(source);
    const ProgramFacts& facts = result.facts;
    ASSERT_EQ(facts.macros.size(), 1u);
    EXPECT_EQ(facts.macros[0].name, "STORE");
    EXPECT_EQ(facts.macros[0].parameters, (std::vector<std::string>{"R", "A"}));
    EXPECT_EQ(facts.macros[0].line, 1u);
    ASSERT_EQ(facts.macroCalls.size(), 1u);
    EXPECT_EQ(facts.macroCalls[0].line, 3u);
    EXPECT_EQ(facts.macroCalls[0].column, 2u);
    std::string expansion;
    for (const LineFact& line : facts.lines)
        if (line.inExpansion && line.line == 3) expansion += facts.textOf(line);
    // Arguments keep their blanks: the text is what the passes read.
    EXPECT_EQ(expansion, "  sw t1,  8(zero)");
}

// A body that holds its own name twice doubles the line every sweep until the
// preprocessor gives up: beside other words, or as one word that grows. The
// facts keep the calls the source holds, not the millions that later sweeps
// see, and each word the line grows is reported once.
TEST_F(AnalysisFacts, AMacroThatDoublesItsLineKeepsOnlyTheSourcesCalls) {
    for (const char* body : {"LOOPP LOOP", "LOOPLOOP"}) {
        SCOPED_TRACE(body);
        const std::string name = std::string(body).find(' ') != std::string::npos ? "LOO" : "LOOP";
        const std::string source =
            write("double.asm", "#define " + name + " " + body + "\nLOOP\n");
        const Analysis result = analyze(source);
        ASSERT_TRUE(result.failure.empty());
        ASSERT_EQ(result.facts.macroCalls.size(), 1u);
        EXPECT_EQ(result.facts.macroCalls[0].line, 2u);
        EXPECT_EQ(result.facts.macroCalls[0].column, 0u);
        std::size_t endless = 0;
        std::map<std::string, int> inWord;
        for (const Finding& finding : result.findings) {
            if (finding.text == "macro expansion does not end") ++endless;
            if (finding.check == "macro-in-word") ++inWord[finding.text];
        }
        EXPECT_EQ(endless, 1u);
        EXPECT_GT(inWord.size(), 1u);
        for (const auto& [text, count] : inWord) EXPECT_EQ(count, 1) << text;
    }
}

// The language server's view: the root's folder stands for the current
// directory, and an editor's unsaved text for the file on disk.
TEST_F(AnalysisFacts, AFolderStandsForTheCurrentDirectoryAndUnsavedTextForTheDisk) {
    std::filesystem::create_directories(folder_ / "data");
    write("defs.inc", "VALUE equ 1\n");
    write("data/level.bin", std::string("\x01\x02\x03\x04", 4));
    const std::string source = write("root.asm",
                                     "#include \"defs.inc\"\n"
                                     " dw VALUE\n"
                                     " incbin \"data/level.bin\"\n");
    const std::string folder = folder_.string() + "/";
    const std::map<std::string, std::string> unsaved{{folder + "defs.inc", "VALUE equ 7\n"}};
    AnalysisOptions options;
    options.sourceName = source;
    options.checks = defaultChecks(false);
    options.collectFacts = true;
    options.baseDirectory = folder;
    options.unsavedFiles = &unsaved;
    const Analysis result = analyzeProgram(options);
    for (const Finding& finding : result.findings)
        ADD_FAILURE() << finding.file << ":" << finding.line << ": " << finding.text;
    const SymbolFact* value = symbolNamed(result.facts, "value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value, 7u);
    EXPECT_EQ(result.facts.size, 8u);
    EXPECT_EQ(result.facts.files, (std::vector<std::string>{source, "defs.inc"}));
    EXPECT_EQ(result.facts.filePaths, (std::vector<std::string>{source, folder + "defs.inc"}));
    EXPECT_EQ(result.facts.openedFiles,
              (std::vector<std::string>{source, folder + "defs.inc", folder + "data/level.bin"}));
}

TEST_F(AnalysisFacts, ACancelledRunSaysSoAndKeepsNoFindings) {
    std::string text = " org $80000000\n";
    for (int i = 0; i < 20000; ++i) text += " nop\n";
    const std::string source = write("long.asm", text + " j missing\n");
    AnalysisOptions options;
    options.sourceName = source;
    options.checks = defaultChecks(false);
    std::atomic<bool> cancel{true};
    options.cancel = &cancel;
    const Analysis result = analyzeProgram(options);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.findings.empty());
}

}  // namespace
}  // namespace vortel::analysis
