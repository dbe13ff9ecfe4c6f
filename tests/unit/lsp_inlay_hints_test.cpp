// Inlay hints: each line's address and the words it wrote, as vortel itself
// writes them.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "tests/unit/lsp_feature_fixture.h"

namespace vortel::lsp::testing {
namespace {

using InlayHints = FeatureTest;

// The org address of the fixture. main.bin starts there, so a hint's address minus ORIGIN is its
// offset in the file.
constexpr std::uint32_t ORIGIN = 0x80001000;

// Both ends sit at column 0 of their lines.
Json range(std::uint32_t first, std::uint32_t last) {
    return {{"textDocument", {{"uri", "file:///main.asm"}}},
            {"range", {{"start", {{"line", first}, {"character", 0}}},
                       {"end", {{"line", last}, {"character", 0}}}}}};
}

// Keyed by line, so a later hint on the same line replaces an earlier one.
std::map<std::uint32_t, std::string> labelsByLine(const Json& hints) {
    std::map<std::uint32_t, std::string> labels;
    for (const Json& hint : hints) labels[hint["position"]["line"].get<std::uint32_t>()] = hint["label"];
    return labels;
}

TEST_F(InlayHints, WordsAreWhatVortelWrites) {
    loadFixture();
    std::string command = "cd '";
    // VORTEL_BINARY is spliced in as a string literal. The assembler runs inside the test folder,
    // and main.bin is then read from there.
    command.append(folder_.string()).append("' && '" VORTEL_BINARY "' main.asm > /dev/null");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream output(folder_ / "main.bin", std::ios::binary);
    const std::vector<unsigned char> written((std::istreambuf_iterator<char>(output)),
                                             std::istreambuf_iterator<char>());
    // A real assembly of the fixture gives well over 100 bytes, so a shorter file means the run
    // went wrong.
    ASSERT_GT(written.size(), 100u);

    const Json hints = ask(inlayHints, range(0, 40));
    ASSERT_TRUE(hints.is_array());
    std::size_t wordsCompared = 0;
    for (const Json& hint : hints) {
        const std::string label = hint["label"];
        EXPECT_TRUE(hint["paddingLeft"].get<bool>());
        const std::uint32_t line = hint["position"]["line"];
        // Each hint must sit at the end of its line's text.
        EXPECT_EQ(hint["position"]["character"], text_->line(line).size()) << label;
        const std::size_t colon = label.find(':');
        // A label with no colon is an address alone, with no words to check.
        if (colon == std::string::npos) continue;
        // Skips the leading $. For $80001008 the address is 0x80001008, and the first word is
        // compared at offset 8.
        const std::uint32_t address = std::stoul(label.substr(1, colon - 1), nullptr, 16);
        std::istringstream words(label.substr(colon + 1));
        std::string word;
        // Each word covers four bytes. The loop stops at …, which stands for words the hint leaves
        // out.
        for (std::uint32_t at = address - ORIGIN; words >> word && word != "…"; at += 4) {
            ASSERT_LE(at + 4, written.size()) << label;
            char expected[9];
            // The four bytes in file order as uppercase hex, so bytes 3C 08 80 00 read as
            // 3C088000.
            std::snprintf(expected, sizeof expected, "%02X%02X%02X%02X", written[at],
                          written[at + 1], written[at + 2], written[at + 3]);
            EXPECT_EQ(word, expected) << "line " << line << ": " << label;
            ++wordsCompared;
        }
    }
    // At least 20 words must be compared, so the test cannot pass with hardly any comparison.
    EXPECT_GE(wordsCompared, 20u);
}

TEST_F(InlayHints, WhichLinesGetOneAndWhatTheySay) {
    loadFixture();
    const auto labels = labelsByLine(ask(inlayHints, range(0, 40)));
    struct Case {
        std::uint32_t line;
        const char* label;  // nullptr: no hint
    };
    const std::vector<Case> cases = {
        {0, nullptr},   // a comment
        {1, nullptr},   // a macro definition
        {4, nullptr},   // an equ has a label but no address
        {7, nullptr},   // org writes nothing
        {8, "$80001000: 3C088000"},
        {10, "$80001008: 27BDFFFC AFBF0000"},  // both lines of the expansion
        {11, "$80001010: 24080006"},
        {17, "$80001028: 12345678 0000000A 0000000F 0000001F …"},
        {18, "$8000103C: 01020304 05060708 090A0B0C 0D0E0F10 …"},
        {21, nullptr},  // rsp writes nothing
        {22, "$80001058: 4B031050"},
        {28, "$8000106C"},  // a label alone: its address
        {29, nullptr},  // the include line
        {30, "$8000106C: FFFFFFFE"},
    };
    for (const Case& c : cases) {
        const auto found = labels.find(c.line);
        if (c.label == nullptr) {
            // The message after << is only built when the expectation fails, that is when a hint
            // was found, so found->second is valid there.
            EXPECT_EQ(found, labels.end()) << "line " << c.line << ": " << found->second;
        } else {
            ASSERT_NE(found, labels.end()) << "line " << c.line;
            EXPECT_EQ(found->second, c.label) << "line " << c.line;
        }
    }
}

TEST_F(InlayHints, OnlyTheRangeAsked) {
    loadFixture();
    const auto labels = labelsByLine(ask(inlayHints, range(12, 13)));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels.begin()->first, 12u);
    EXPECT_EQ(labels.rbegin()->first, 13u);
    // Params with no range, or a range past the last line, give an empty answer.
    EXPECT_TRUE(ask(inlayHints, Json::object()).empty());
    EXPECT_TRUE(ask(inlayHints, range(500, 600)).empty());
}

TEST_F(InlayHints, UnknownAddressIsMarked) {
    load(" org later\n"
         "later nop\n");
    const auto labels = labelsByLine(ask(inlayHints, range(0, 2)));
    ASSERT_EQ(labels.count(1), 1u);
    EXPECT_EQ(labels.at(1).rfind("$????????", 0), 0u) << labels.at(1);
}

}  // namespace
}  // namespace vortel::lsp::testing
