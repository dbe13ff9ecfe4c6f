// The hooks that vortel-lint sets in the shared libraries: each sees what the
// linter needs, and vortel's own results stay the same whether one is set or not.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "encoder/line_encoder.h"
#include "platform/output_file.h"
#include "preprocessor/preprocessor.h"
#include "symbols/assembly_state.h"
#include "symbols/diagnostics.h"
#include "symbols/label_loader.h"

namespace vortel {
namespace {

// A temporary folder made by mkdtemp and removed with its contents on destruction. If mkdtemp
// fails, path stays empty.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vortel-hook-XXXXXX").string();
        // mkdtemp replaces XXXXXX in place, so pattern becomes the created path.
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload keeps removal failures from throwing in the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string path;
};

struct SeenDiagnostic {
    DiagnosticCode code;
    DiagnosticClass diagnosticClass;
    std::uint32_t lineNumber;
    std::string fileName;
    std::optional<std::string> lineText;
};

// Copies the views into strings, because a string_view does not own its characters and may not
// outlive the call.
class RecordingDiagnostics : public DiagnosticObserver {
public:
    void onDiagnostic(DiagnosticCode code, DiagnosticClass diagnosticClass,
                      std::uint32_t lineNumber, std::string_view fileName,
                      std::optional<std::string_view> lineText) override {
        std::optional<std::string> text;
        if (lineText) text = std::string(*lineText);
        seen.push_back({code, diagnosticClass, lineNumber, std::string(fileName), text});
    }
    std::vector<SeenDiagnostic> seen;
};

TEST(DiagnosticObserverHook, SeesWhatIsPrintedAndLeavesThePrintAsItWas) {
    std::ostringstream plain, observed;
    Diagnostics without{&plain};
    RecordingDiagnostics recorder;
    Diagnostics with{&observed, 0, &recorder};
    // The same three reports go to a plain and an observed Diagnostics. The printed text and
    // warning counts must match, while only the two non-OK codes reach the observer.
    for (Diagnostics* diagnostics : {&without, &with}) {
        reportDiagnostic(*diagnostics, DIAG_OK, 3, "a.asm", "nop");
        reportDiagnostic(*diagnostics, DIAG_BRANCH_OUT_OF_RANGE, 4, "a.asm", " beq t0, t1, far");
        reportDiagnostic(*diagnostics, DIAG_LINE_TOO_LONG, 9, "b.inc", std::nullopt);
    }
    EXPECT_EQ(observed.str(), plain.str());
    EXPECT_EQ(with.warningCount, without.warningCount);
    ASSERT_EQ(recorder.seen.size(), 2u);  // the silent code is not seen
    EXPECT_EQ(recorder.seen[0].code, DIAG_BRANCH_OUT_OF_RANGE);
    EXPECT_EQ(recorder.seen[0].diagnosticClass, DIAGNOSTIC_WARNING);
    EXPECT_EQ(recorder.seen[0].lineNumber, 4u);
    EXPECT_EQ(recorder.seen[0].lineText, std::optional<std::string>(" beq t0, t1, far"));
    EXPECT_EQ(recorder.seen[1].fileName, "b.inc");
    EXPECT_EQ(recorder.seen[1].diagnosticClass, DIAGNOSTIC_ERROR);
    EXPECT_FALSE(recorder.seen[1].lineText);
    EXPECT_EQ(diagnosticMessage(DIAG_SYMBOL_NOT_DEFINED), "Symbol not defined.");
}

TEST(OutputDiscardHook, CountsEveryByteAndWritesNothing) {
    ScratchFolder folder;
    OutputFile output;
    // With writes discarded, the position still advances by every byte: 4 for the word, 3 ×
    // 1000000 for the repeated pattern, and 1 for the byte.
    output.discardWrites();
    const std::uint8_t pattern[3] = {1, 2, 3};
    EXPECT_TRUE(output.writeWordBigEndian(0x25080001));
    EXPECT_TRUE(output.writeRepeated(pattern, sizeof pattern, 1000000));
    EXPECT_TRUE(output.writeByte(7));
    EXPECT_EQ(output.position(), 4u + 3000000u + 1u);
    EXPECT_TRUE(output.close());
    // Nothing was created in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));

    // A real file opened afterwards gets only its own bytes.
    ASSERT_TRUE(OutputFile::createEmpty(folder.file("out.bin")));
    // A real file opened afterwards starts counting from 0 and receives the writes, despite the
    // earlier discard.
    ASSERT_TRUE(output.openExisting(folder.file("out.bin")));
    EXPECT_TRUE(output.writeByte(9));
    EXPECT_EQ(output.position(), 1u);
    EXPECT_TRUE(output.close());
    EXPECT_EQ(folder.read("out.bin"), std::string(1, '\x09'));
    // Without a file and without discarding, a write still fails.
    OutputFile closed;
    EXPECT_FALSE(closed.writeByte(1));
}

struct SeenStatement {
    std::size_t entryIndex;
    std::int16_t count;
    std::uint32_t lastValue;
    DiagnosticCode parsed;
    std::uint32_t pc;
};

class RecordingStatements : public StatementObserver {
public:
    // Indexing value by count reads the last operand. For example, addiu t1, 70000 has count 2 and
    // 70000 at that index.
    void onStatement(AssemblyState&, const StatementView& statement) override {
        seen.push_back({statement.entryIndex, statement.operands.count,
                        statement.operands.value[statement.operands.count], statement.parsed,
                        statement.pc});
    }
    std::vector<SeenStatement> seen;
};

// The words and location counter of a few statements, encoded with or without an observer.
std::string encodeAll(const std::vector<std::string>& lines, StatementObserver* observer,
                      std::uint32_t& pc) {
    ScratchFolder folder;
    AssemblyState state;
    std::ostringstream console;
    state.diagnostics.out = &console;
    // Room for the builtins and one label, 'later', which is appended but never defined, so a
    // branch to it stays uncertain.
    state.symbols.allocate(BUILTIN_SYMBOLS + 1);
    state.symbols.addBuiltinSymbols();
    state.symbols.appendLabel("later");  // not yet known
    OutputFile output;
    OutputFile::createEmpty(folder.file("out.bin"));
    output.openExisting(folder.file("out.bin"));
    std::string codes;
    for (const std::string& line : lines) {
        EncodedWord encoded;
        // Return codes and written words are joined with the file bytes and the console output, so
        // any difference an observer makes shows up in one comparison.
        codes += std::to_string(encodeLine(state, pc, line, 8, output, encoded, observer)) + " ";
        if (encoded.written) codes += std::to_string(encoded.word) + " ";
    }
    output.close();
    return codes + folder.read("out.bin") + console.str();
}

TEST(StatementObserverHook, SeesOperandsBeforeTheShortFormsAndChangesNoWord) {
    const std::vector<std::string> lines{
        "        addiu t1, 70000", "        li    t2, $12345678", "        beq   t0, t1, later",
        "        frob  t0",        "        dw    1, 2, 3"};
    // Both runs start at the same location counter and must end at the same one. The unknown frob
    // is skipped by the observer, so the fourth record is the dw with three operands.
    std::uint32_t plainPc = 0x80000400, observedPc = 0x80000400;
    RecordingStatements recorder;
    const std::string plain = encodeAll(lines, nullptr, plainPc);
    EXPECT_EQ(encodeAll(lines, &recorder, observedPc), plain);
    EXPECT_EQ(observedPc, plainPc);
    ASSERT_EQ(recorder.seen.size(), 4u);  // an unknown mnemonic is never seen
    EXPECT_EQ(recorder.seen[0].entryIndex, 26u);  // addiu
    EXPECT_EQ(recorder.seen[0].count, 2);         // as written: the short form
    EXPECT_EQ(recorder.seen[0].lastValue, 70000u);
    EXPECT_EQ(recorder.seen[0].pc, 0x80000400u);
    EXPECT_EQ(recorder.seen[1].entryIndex, 103u);  // li
    EXPECT_EQ(recorder.seen[1].lastValue, 0x12345678u);
    EXPECT_EQ(recorder.seen[2].parsed, DIAG_UNCERTAIN);
    EXPECT_EQ(recorder.seen[2].pc, 0x80000408u);
    EXPECT_EQ(recorder.seen[3].count, 3);
    EXPECT_EQ(recorder.seen[3].pc, 0x8000040Cu);
}

class RecordingMacros : public MacroObserver {
public:
    void onDefinition(const DefinitionHeader& header, const MacroDefinition& macro,
                      std::string_view, std::uint32_t lineNumber, std::string_view fileName) override {
        // Records name/parameter count@file:line.
        definitions.push_back(macro.name + "/" + std::to_string(header.parameters.size()) + "@" +
                              std::string(fileName) + ":" + std::to_string(lineNumber));
    }
    void onInvocation(const MacroDefinition& macro, std::string_view line, std::size_t start,
                      std::size_t end, std::uint32_t lineNumber, std::string_view) override {
        // Records the span [start, end) of the invocation within the line, with its line number.
        invocations.push_back(macro.name + "=" + std::string(line.substr(start, end - start)) +
                              "@" + std::to_string(lineNumber));
    }
    std::vector<std::string> definitions, invocations;
};

TEST(MacroObserverHook, SeesDefinitionsAndInvocationsAndLeavesTheStreamAsItWas) {
    const std::string source =
        "#define N 5\n"
        "#define SET(a, v) la a, v\n"
        "        db \"N64\"\n"
        "        SET(t0, N)\n";
    std::string streams[2];
    RecordingMacros recorder;
    // Runs without and then with the recorder, each in a fresh folder. The preprocessed temp2.tmp
    // plus the console output must be the same both times.
    for (int observed = 0; observed < 2; ++observed) {
        ScratchFolder folder;
        folder.write("m.asm", source);
        AssemblyState state;
        std::ostringstream console;
        state.diagnostics.out = &console;
        state.programDirectory = folder.path + "/";
        const StreamFiles files{folder.file("temp.tmp"), folder.file("temp2.tmp")};
        // preprocessSource returns 0 in both runs.
        ASSERT_EQ(preprocessSource("m.asm", state, files, SweepLimits{},
                                   observed ? &recorder : nullptr),
                  0);
        streams[observed] = folder.read("temp2.tmp") + console.str();
    }
    EXPECT_EQ(streams[1], streams[0]);
    EXPECT_EQ(recorder.definitions, (std::vector<std::string>{"N/0@m.asm:1", "SET/2@m.asm:2"}));
    // The first sweep replaces N in the string and SET; the second the N that SET wrote.
    EXPECT_EQ(recorder.invocations,
              (std::vector<std::string>{"N=N@3", "SET=SET@4", "N=N@4"}));
}

TEST(LabelLoaderHook, ReportingEveryDuplicateStillLoadsTheRest) {
    ScratchFolder folder;
    // Two duplicate pairs, 'twice' and 'again', surround 'after'. Loading fails either way. With
    // reportEvery, both duplicates are reported and 'after' is loaded; without it, only one is
    // reported and 'after' is absent.
    folder.write("s.tmp", "#f s.asm\ntwice nop\ntwice nop\nafter nop\nagain\nagain\n");
    for (bool reportEvery : {false, true}) {
        SymbolTable symbols;
        // Room for the builtins plus five labels.
        symbols.allocate(BUILTIN_SYMBOLS + 5);
        symbols.addBuiltinSymbols();
        std::ostringstream console;
        RecordingDiagnostics recorder;
        Diagnostics diagnostics{&console, 0, &recorder};
        EXPECT_EQ(loadLabels(folder.file("s.tmp"), symbols, diagnostics, reportEvery),
                  LoadResult::Failed);
        EXPECT_EQ(recorder.seen.size(), reportEvery ? 2u : 1u);
        EXPECT_EQ(symbols.findExact("after").has_value(), reportEvery);
    }
}

}  // namespace
}  // namespace vortel
