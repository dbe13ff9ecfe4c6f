// Completion and signature help: the words a line may go on with, by the
// prefix, the slot and the instruction set, and the operand being written.

#include <set>
#include <vector>

#include "tests/unit/lsp_feature_fixture.h"

namespace vortel::lsp::testing {
namespace {

// Asks a feature about an edited copy of the loaded fixture in which one line is replaced by text
// being typed, as the editor would have it mid-keystroke.
class Writing : public FeatureTest {
protected:
    // The fixture as the editor has it with line `line` being typed, the
    // cursor at `cursor` in it (its end when npos).
    Json askWhileTyping(Json (*feature)(const DocumentRequest&), std::uint32_t line,
                        const std::string& typed, std::size_t cursor = std::string::npos) {
        std::string text;
        for (std::uint32_t i = 0; i < text_->lineCount(); ++i)
            text.append(i == line ? typed : std::string(text_->line(i))).append("\n");
        const SourceText edited(text);
        // With cursor left at npos the column is the typed length, so "        ad" asks at column
        // 10, just after "ad".
        const std::size_t column = cursor == std::string::npos ? typed.size() : cursor;
        const Json params = at(line, static_cast<std::uint32_t>(column));
        return feature(DocumentRequest{view_.get(), sourcePath_, edited, params});
    }
};

// The line chosen decides the instruction set in force: the same typed words on these two lines
// give different answers in the cases below.
constexpr std::uint32_t CPU_LINE = 12;  // lw t1, 4(sp)
constexpr std::uint32_t RSP_LINE = 23;  // lqv v1[0], 0(t0)

// Each label in present must appear among the items; each label in absent must not.
struct CompletionCase {
    std::uint32_t line;
    const char* typed;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

TEST_F(Writing, CompletionByPrefixSlotAndSet) {
    loadFixture();
    // The cases move the cursor through the slots: a statement word, a word after a label in
    // column one, an operand, an operand with a register file of its own, and comment, string and
    // label positions. "OR" shows that matching ignores case, and "addiu v" on the RSP line offers
    // v0 and v1 but not v2 or v31, which the vadd slot does offer.
    const std::vector<CompletionCase> cases = {
        // Statement words of the line's set.
        {CPU_LINE, "        ad", {"add", "addiu", "add.s"}, {}},
        {CPU_LINE, "        v", {}, {"vadd", "vnop"}},
        {CPU_LINE, "        mf", {"mfc0", "mfc1", "mfhi"}, {"mfc2"}},
        {RSP_LINE, "        vad", {"vadd", "vaddc"}, {}},
        {RSP_LINE, "        ad", {"add", "addi", "addiu", "addu"}, {"add.s"}},
        {RSP_LINE, "        mf", {"mfc0", "mfc2"}, {"mfc1", "mfhi"}},
        {CPU_LINE, "        OR", {"org", "or", "ori"}, {}},
        // Assignments only where a label stands.
        {CPU_LINE, "        eq", {}, {"equ", "equr"}},
        {CPU_LINE, "x       eq", {"equ", "equne", "equr"}, {}},
        // Operands: registers, the program's names, macros; no statement words.
        {CPU_LINE, "        lw t0, s", {"s0", "s8", "sp", "status", "size", "start"}, {"sw", "sync"}},
        {CPU_LINE, "        addiu t0, t0, c", {"count2", "count", "cause"}, {"cache", "cpu"}},
        {CPU_LINE, "        addiu t0, t0, TW", {"TWICE"}, {}},
        {CPU_LINE, "        TW", {"TWICE"}, {}},
        // Slots with register names of their own.
        {CPU_LINE, "        add.s f0, ", {"f0", "f31"}, {"t0", "start", "v0"}},
        {RSP_LINE, "        vadd v1, ", {"v0", "v31"}, {"t0", "start", "f0"}},
        {RSP_LINE, "        addiu v", {"v0", "v1"}, {"v2", "v31"}},
        // Nothing inside comments, strings, or where labels stand.
        {CPU_LINE, "        nop ; ad", {}, {"add"}},
        {CPU_LINE, "        db \"ad", {}, {"add"}},
        {CPU_LINE, "ad", {}, {"add"}},
    };
    // Each case rewrites the same fixture line afresh, so no case sees another case's text.
    for (const CompletionCase& c : cases) {
        const Json answer = askWhileTyping(completion, c.line, c.typed);
        std::set<std::string> labels;
        // Only labels are compared; the set merges duplicates, so a count of 1 means present, not
        // unique.
        for (const Json& item : answer["items"]) labels.insert(item["label"].get<std::string>());
        for (const char* label : c.present)
            EXPECT_EQ(labels.count(label), 1u) << "'" << c.typed << "' lacks " << label;
        for (const char* label : c.absent)
            EXPECT_EQ(labels.count(label), 0u) << "'" << c.typed << "' offers " << label;
    }
}

TEST_F(Writing, CompletionItemsSayWhatTheyAre) {
    loadFixture();
    // kind is compared as a plain number, and detail only has to occur somewhere in the item's
    // detail.
    struct Expected {
        const char* typed;
        const char* label;
        int kind;
        const char* detail;
    };
    const std::vector<Expected> cases = {
        {"        lw", "lw", 14, "lw rt, offset(base)"},
        {"        addiu t0, t0, cou", "count2", 21, "$00000020"},
        {"        j sta", "start", 6, "$80001000"},
        {"        addiu t0, t0, TW", "TWICE", 3, "#define TWICE(x)"},
        {"        addiu t0, t0, pt", "ptr", 20, "equr"},
        {"        addiu t0, t0, t", "t9", 20, "general register 25"},
    };
    for (const Expected& c : cases) {
        const Json answer = askWhileTyping(completion, CPU_LINE, c.typed);
        const Json* found = nullptr;
        for (const Json& item : answer["items"])
            if (item["label"] == c.label) found = &item;
        ASSERT_NE(found, nullptr) << c.typed;
        EXPECT_EQ((*found)["kind"], c.kind) << c.label;
        // find lets a longer detail pass, so "#define TWICE(x)" is met by any detail containing
        // that text.
        EXPECT_NE((*found)["detail"].get<std::string>().find(c.detail), std::string::npos)
            << c.label << ": " << (*found)["detail"];
    }
}

struct SignatureCase {
    std::uint32_t line;
    const char* typed;
    // cursor counts bytes into typed.
    std::size_t cursor;  // npos: the end
    int activeParameter;
    const char* signature;  // of the active signature
    const char* parameter;  // the active parameter's text in it
};

TEST_F(Writing, SignatureHelpCountsTopLevelCommas) {
    loadFixture();
    constexpr std::size_t END = std::string::npos;
    // Trace for "        lw t0, 4(sp)": columns 0 to 7 are spaces and "lw" takes 8 and 9, so
    // column 11 is at t0 (parameter 0), 15 is at "4" after the first comma (parameter 1), and 18
    // is inside "(sp)", still parameter 1. Commas inside the string "a,b" and inside TWICE(1, 2)
    // are not counted, and the two add cases show that the number of operands typed picks the
    // active signature.
    const std::vector<SignatureCase> cases = {
        {CPU_LINE, "        lw t0, 4(sp)", 11, 0, "lw rt, offset(base)", "rt"},
        {CPU_LINE, "        lw t0, 4(sp)", 15, 1, "lw rt, offset(base)", "offset(base)"},
        {CPU_LINE, "        lw t0, 4(sp)", 18, 1, "lw rt, offset(base)", "offset(base)"},
        {CPU_LINE, "        beq t0, t1, ", END, 2, "beq rs, rt, label", "label"},
        {CPU_LINE, "        add t0, t1", END, 1, "add rd, rt", "rt"},
        {CPU_LINE, "        add t0, t1, ", END, 2, "add rd, rs, rt", "rt"},
        {CPU_LINE, "        db 1, \"a,b\", ", END, 2, "db value or \"string\", ...", "..."},
        {CPU_LINE, "        addiu t0, t0, TWICE(1, 2)", END, 2, "addiu rt, rs, immediate", "immediate"},
        {CPU_LINE, "        dcb 4, ", END, 1, "dcb count, value", "value"},
        {RSP_LINE, "        vadd v1, v2, v3[0]", END, 2, "vadd vd, vs, vt[e]", "vt[e]"},
        {RSP_LINE, "        lqv v1[0], ", END, 1, "lqv vt[e], offset(base)", "offset(base)"},
    };
    for (const SignatureCase& c : cases) {
        const Json help = askWhileTyping(signatureHelp, c.line, c.typed, c.cursor);
        // ASSERT returns from the whole test, so the first case with no answer ends the loop.
        ASSERT_FALSE(help.is_null()) << c.typed;
        EXPECT_EQ(help["activeParameter"], c.activeParameter) << c.typed;
        const Json& signature = help["signatures"][help["activeSignature"].get<std::size_t>()];
        EXPECT_EQ(signature["label"], c.signature) << c.typed;
        // A list's last parameter stands for all the rest.
        const std::size_t active = signature.value("activeParameter", help["activeParameter"]);
        ASSERT_LT(active, signature["parameters"].size()) << c.typed;
        // The parameter label is a [start, end) pair of offsets into the signature label; for "lw
        // rt, offset(base)" and rt it is [3, 5], and substr(3, 2) gives "rt".
        const Json& span = signature["parameters"][active]["label"];
        const std::string label = signature["label"];
        EXPECT_EQ(label.substr(span[0], span[1].get<std::size_t>() - span[0].get<std::size_t>()),
                  c.parameter)
            << c.typed;
    }
}

// No help with the cursor at column 9, between the "l" and "w" of the mnemonic, for an unknown
// mnemonic, or on a comment line.
TEST_F(Writing, NoSignatureOffTheOperands) {
    loadFixture();
    EXPECT_TRUE(askWhileTyping(signatureHelp, CPU_LINE, "        lw t0, 4(sp)", 9).is_null());
    EXPECT_TRUE(askWhileTyping(signatureHelp, CPU_LINE, "        frob t0, t1").is_null());
    EXPECT_TRUE(askWhileTyping(signatureHelp, CPU_LINE, "; lw t0, ").is_null());
}

}  // namespace
}  // namespace vortel::lsp::testing
