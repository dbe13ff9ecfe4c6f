/*
 * Builds one test program on disk beside an include file and analyses it through ProgramCache, so
 * feature tests can send requests at line and column positions. SetUp makes a folder for the test
 * and writes defs.inc into it. load then writes main.asm, keeps its text and fetches the analysed
 * view, and ask hands view, path and text to a feature function. load or loadFixture must run
 * before ask, columnOf or hoverText, because those use text_ and view_. TearDown removes the
 * folder and everything written into it.
 */
#pragma once
// One small program in a folder of its own, analysed as the language server
// analyses it, for the tests of the features that answer from it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "lsp/features/program_view.h"
#include "lsp/features/requests.h"

namespace vortel::lsp::testing {

// Labels, assignments, macro calls, numbers in every base, FPU code, data
// longer than a hint shows, and an RSP section in which v1 is both kinds of
// register.
inline const char* const FIXTURE_INCLUDE = "limit   equ $FFFFFFFE\n";

// The trailing numbers are the 0-based LSP line of each source line. The include line is 29 and
// the dw of the included limit is 30, and tests address lines by these numbers.
inline std::string fixtureSource(const std::string& includePath) {
    std::string text = "; test program\n"                        // 0
           "#define PUSH(reg) addiu sp, sp, -4 \\\n"              // 1
           "        sw reg, 0(sp)\n"                              // 2
           "#define TWICE(x) x*2\n"                               // 3
           "size    equ 16\n"                                     // 4
           "count2  equne size*2\n"                               // 5
           "ptr     equr t0\n"                                    // 6
           "        org $80001000\n"                              // 7
           "start:  lui t0, $8000\n"                              // 8
           "        ori t0, t0, $10\n"                            // 9
           "        PUSH(ra)\n"                                   // 10
           "        addiu ptr, zero, TWICE(3)\n"                  // 11
           "        lw t1, 4(sp)\n"                               // 12
           "        beq t0, t1, start\n"                          // 13
           "        nop\n"                                        // 14
           "        lwc1 f2, 0(sp)\n"                             // 15
           "        add.s f0, f2, f4\n"                           // 16
           "        dw $12345678, %1010, #17, 0x1F, 10\n"         // 17
           "data:   db 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20\n"  // 18
           "        j later\n"                                    // 19
           "        addiu v1, v1, 1\n"                            // 20
           "        rsp\n"                                        // 21
           "        vadd v1, v2, v3[0]\n"                         // 22
           "        lqv v1[0], 0(t0)\n"                           // 23
           "        addiu v1, v1, 1\n"                            // 24
           "        cpu\n"                                        // 25
           "later:  jr ra\n"                                      // 26
           "        nop\n"                                        // 27
           "marker:\n";                                           // 28
    // The path is written exactly as given. SetUp passes the full path it wrote defs.inc to, so
    // the include is found wherever the analysis runs from.
    text.append("#include \"").append(includePath).append("\"\n");  // 29
    return text.append("        dw limit\n");                     // 30
}

class FeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name give each test in each test process its own folder, so
        // runs side by side never share files.
        folder_ = std::filesystem::temp_directory_path() /
                  std::string("vortel-lsp-").append(std::to_string(::getpid())).append("-").append(info->name());
        std::filesystem::create_directories(folder_);
        // Written before any load, so the include named by the fixture already exists when
        // main.asm is analysed.
        includePath_ = write("defs.inc", FIXTURE_INCLUDE);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = folder_ / name;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything reads it. Binary mode keeps each newline as one byte.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Analyses `source` as the program whose root it is.
    void load(const std::string& source) {
        sourcePath_ = write("main.asm", source);
        // The same string that went to disk, so positions computed from text_ match what the
        // analysis read.
        text_ = std::make_unique<SourceText>(source);
        cache_ = std::make_unique<ProgramCache>(std::string());
        // ASSERT_NE inside a void helper only returns from load. The calling test carries on, with
        // the failure already recorded.
        view_ = cache_->get(sourcePath_, DocumentSnapshot{}, nullptr);
        ASSERT_NE(view_, nullptr);
    }
    void loadFixture() { load(fixtureSource(includePath_)); }

    Json ask(Json (*feature)(const DocumentRequest&), const Json& params) const {
        // The request's document path is sourcePath_; the uri that at puts into params is fixed.
        const DocumentRequest request{view_.get(), sourcePath_, *text_, params};
        return feature(request);
    }
    static Json at(std::uint32_t line, std::uint32_t character) {
        return {{"textDocument", {{"uri", "file:///main.asm"}}},
                {"position", {{"line", line}, {"character", character}}}};
    }
    // The column of the `nth` (0-based) `word` in line `line` of the source.
    std::uint32_t columnOf(std::uint32_t line, const std::string& word, int nth = 0) const {
        // If the word is missing, the EXPECT fails and npos is cast to 32 bits, giving 4294967295.
        const std::string text(text_->line(line));
        std::size_t found = text.find(word);
        // Each further search starts one past the previous hit, so overlapping occurrences count
        // too.
        for (int i = 0; i < nth && found != std::string::npos; ++i) found = text.find(word, found + 1);
        EXPECT_NE(found, std::string::npos) << word << " in line " << line;
        return static_cast<std::uint32_t>(found);
    }
    std::string hoverText(std::uint32_t line, const std::string& word, int nth = 0) const {
        const Json answer = ask(hover, at(line, columnOf(line, word, nth) + 1));
        if (answer.is_null()) return "";
        return answer["contents"]["value"].get<std::string>();
    }

    std::filesystem::path folder_;
    std::string includePath_;
    std::string sourcePath_;
    std::unique_ptr<SourceText> text_;
    std::unique_ptr<ProgramCache> cache_;
    std::shared_ptr<const ProgramView> view_;
};

}  // namespace vortel::lsp::testing
