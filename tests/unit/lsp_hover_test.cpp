// Hover: names with their values and places, mnemonics with their forms,
// macro calls with what they became, numbers in every base, registers by the
// slot they stand in.

#include <vector>

#include "tests/unit/lsp_feature_fixture.h"

namespace vortel::lsp::testing {
namespace {

using Hover = FeatureTest;

struct HoverCase {
    std::uint32_t line;
    const char* word;
    int nth;  // which occurrence of the word in the line
    std::vector<const char*> shown;   // all of these in the text
    std::vector<const char*> absent;  // none of these
};

TEST_F(Hover, EachKindOfThingTellsWhatItIs) {
    loadFixture();
    const std::vector<HoverCase> cases = {
        // A label: its value after the last pass, its kind and its place.
        {13, "start", 0, {"label", "`$80001000`", "2147487744", "`main.asm`, line 9"}, {"not known"}},
        // Constants of both kinds.
        {11, "TWICE", 0, {"macro"}, {}},
        {5, "size", 0, {"equ constant", "`$00000010`", "= 16", "line 5"}, {"equne"}},
        {5, "count2", 0, {"equne constant", "`$00000020`", "= 32", "line 6"}, {}},
        // An equr names its register.
        {11, "ptr", 0, {"register alias", "general register 8", "`t0`", "`r8`", "line 7"}, {}},
        // A name from an included file: that file's name, its signed reading.
        {30, "limit", 0, {"equ constant", "`$FFFFFFFE`", "4294967294", "-2 signed", "defs.inc`, line 1"}, {}},
        // Mnemonics: their forms, the short ones the flags allow, delay slots.
        {12, "lw", 0, {"lw rt, offset(base)", "lw rt, (base)", "lw rt, address"}, {"delay slot", "extension"}},
        {13, "beq", 0, {"beq rs, rt, label", "delay slot"}, {"extension"}},
        {26, "jr", 0, {"jr rs", "delay slot"}, {}},
        {9, "ori", 0, {"ori rt, rs, immediate", "ori rt, immediate"}, {"delay slot"}},
        {16, "add.s", 0, {"add.s fd, fs, ft", "add.s fd, ft", "extension"}, {}},
        {15, "lwc1", 0, {"lwc1 ft, offset(base)", "extension"}, {}},
        // RSP mode: the vector forms with their element syntax.
        {22, "vadd", 0, {"RSP instruction", "vadd vd, vs, vt[e]", "vadd vd, vt[e]", "RSP mode"}, {}},
        {23, "lqv", 0, {"lqv vt[e], offset(base)"}, {}},
        {24, "addiu", 0, {"addiu rt, rs, immediate", "RSP mode"}, {}},
        // Directives.
        {7, "org", 0, {"directive", "org address", "location counter"}, {"delay slot"}},
        {18, "db", 0, {"directive", "db value or \"string\", ..."}, {}},
        {21, "rsp", 0, {"directive", "extension", "RSP"}, {}},
        {4, "equ", 0, {"assignment", "name equ value"}, {}},
        // Numbers in every base, each prefix read as the language reads it.
        {17, "$12345678", 0, {"`$12345678`", "305419896", "%10010001101000101011001111000", "#2215053170"}, {}},
        {17, "%1010", 0, {"`$0000000A`", "decimal 10", "#12"}, {}},
        {17, "#17", 0, {"`$0000000F`", "decimal 15", "%1111"}, {}},
        {17, "0x1F", 0, {"`$0000001F`", "decimal 31", "#37"}, {}},
        {17, "10", 0, {"`$0000000A`", "%1010"}, {}},
        // Registers: their number and other names; v1 by its slot.
        {12, "t1", 0, {"general register 9", "`t1`", "`r9`"}, {"vector"}},
        {20, "v1", 0, {"general register 3", "`v1`", "`r3`"}, {"vector"}},
        {24, "v1", 1, {"general register 3"}, {"vector"}},
        {22, "v1", 0, {"vector register 1", "`v01`"}, {"general"}},
        {23, "v1", 0, {"vector register 1"}, {"general"}},
        {22, "v3", 0, {"vector register 3"}, {}},
        {16, "f2", 0, {"FPU register 2"}, {}},
        {11, "zero", 0, {"general register 0", "`r0`", "`zero`", "`r00`"}, {}},
    };
    for (const HoverCase& c : cases) {
        const std::string text = hoverText(c.line, c.word, c.nth);
        for (const char* part : c.shown)
            EXPECT_NE(text.find(part), std::string::npos)
                << "line " << c.line << " '" << c.word << "' lacks '" << part << "':\n" << text;
        for (const char* part : c.absent)
            EXPECT_EQ(text.find(part), std::string::npos)
                << "line " << c.line << " '" << c.word << "' has '" << part << "':\n" << text;
    }
}

TEST_F(Hover, MacroCallShowsTheDefinitionAndWhatTheLineBecame) {
    loadFixture();
    const std::string push = hoverText(10, "PUSH");
    EXPECT_NE(push.find("#define PUSH(reg)"), std::string::npos) << push;
    EXPECT_NE(push.find("line 2"), std::string::npos) << push;
    EXPECT_NE(push.find("sw ra, 0(sp)"), std::string::npos) << push;
    EXPECT_NE(push.find("addiu sp, sp, -4"), std::string::npos) << push;

    const std::string twice = hoverText(11, "TWICE");
    EXPECT_NE(twice.find("#define TWICE(x) x*2"), std::string::npos) << twice;
    EXPECT_NE(twice.find("addiu ptr, zero, 3*2"), std::string::npos) << twice;

    // The range covers the macro's name only.
    const Json answer = ask(hover, at(11, columnOf(11, "TWICE") + 2));
    EXPECT_EQ(answer["range"]["start"]["character"], columnOf(11, "TWICE"));
    EXPECT_EQ(answer["range"]["end"]["character"], columnOf(11, "TWICE") + 5);
}

TEST_F(Hover, ValueNeverSettledIsSaidSo) {
    load(" org $80000000\n"
         "loop equ other+1\n"
         "other equ loop+1\n"
         " dw loop\n");
    const std::string text = hoverText(3, "loop");
    EXPECT_NE(text.find("not known"), std::string::npos) << text;
    EXPECT_NE(text.find("line 2"), std::string::npos) << text;
}

TEST_F(Hover, RangeIsInUtf16Units) {
    load(" org $80000000\n"
         "x db \"\xC3\xA9\xF0\x9F\x98\x80\", 255 ; \xC3\xA9\n");
    // "é" is one unit, the emoji two: 255 starts at 6 + 1 + 2 + 3 = 12.
    const Json answer = ask(hover, at(1, 13));
    ASSERT_FALSE(answer.is_null());
    EXPECT_NE(answer["contents"]["value"].get<std::string>().find("`$000000FF`"), std::string::npos);
    EXPECT_EQ(answer["range"]["start"]["character"], 12);
    EXPECT_EQ(answer["range"]["end"]["character"], 15);
}

TEST_F(Hover, NothingToSayGivesNull) {
    loadFixture();
    for (const Json& params : {at(0, 3), at(13, 1), at(9, 14), at(99, 0), Json::object()})
        EXPECT_TRUE(ask(hover, params).is_null()) << params.dump();
}

TEST_F(Hover, WithoutAProgramTheTablesStillAnswer) {
    const SourceText text("        vadd v1, v2, v3[0]\n        lw t0, 0(sp)\n");
    const Json params = at(1, 9);
    const DocumentRequest request{nullptr, "/nowhere.asm", text, params};
    const Json answer = hover(request);
    ASSERT_FALSE(answer.is_null());
    EXPECT_NE(answer["contents"]["value"].get<std::string>().find("lw rt, offset(base)"),
              std::string::npos);
    // Without the rsp directive vadd is no word of the CPU's.
    const Json vadd = at(0, 9);
    EXPECT_TRUE(hover(DocumentRequest{nullptr, "/nowhere.asm", text, vadd}).is_null());
}

}  // namespace
}  // namespace vortel::lsp::testing
