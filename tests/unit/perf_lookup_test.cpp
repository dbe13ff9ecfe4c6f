// Indexed lookups against the plain scans they replace: the opcode table tried
// row by row, the symbol table tried record by record, digits found by walking
// the digit characters. Same first match, same end position, on tricky text.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "symbols/assembly_state.h"
#include "encoder/opcode_table.h"
#include "expr/expression.h"
#include "expr/symbol_reference.h"
#include "symbols/symbol_table.h"

namespace vortel {
namespace {

// The rows in the order a mode tries them: the RSP's own first in RSP mode,
// and none of them in CPU mode.
std::optional<OpcodeMatch> linearOpcode(std::string_view line, std::size_t position,
                                        InstructionSet set) {
    // Two passes stand for the two groups of rows. The first, taken only in RSP mode, tries rows
    // flagged OPF_RSP; the second tries the rest, so in CPU mode a flagged row is never tried.
    const bool rsp = set == InstructionSet::Rsp;
    for (const bool ownRows : {true, false}) {
        if (ownRows && !rsp) continue;
        for (std::size_t i = 0; i < OPCODES.size(); ++i) {
            // Comparing the flag test with ownRows keeps a row only in the pass of its own group.
            if (((OPCODES[i].flags & OPF_RSP) != 0) != ownRows) continue;
            const NameMatch match = matchSymbolName(line, position, OPCODES[i].name);
            // The first row whose name matches wins. In RSP mode a row that acceptedOnRsp rejects
            // still matches but is marked notOnRsp; in CPU mode nothing is marked.
            if (match.matched) return OpcodeMatch{i, match.end, rsp && !acceptedOnRsp(i)};
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> linearSymbol(const SymbolTable& symbols, std::string_view text,
                                          std::size_t start) {
    // Records are walked from index zero, so when a name is entered twice the lower index, the
    // first record, is the answer.
    for (std::uint32_t i = 0; i < symbols.count(); ++i)
        if (matchSymbolName(text, start, symbols[i].name).matched)
            return i;
    return std::nullopt;
}

// Variants of a word: letter cases, endings that close a word and endings that
// make it longer, a tab, a high byte, a prefix or a one-letter change.
std::vector<std::string> variantsOf(const std::string& word) {
    std::string upper = word;
    // Only ASCII a to z are shifted by 32 to upper case; digits, punctuation and high bytes stay
    // as they are.
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    std::string mixed = word;
    // Only even positions are upper-cased, so "equ" becomes "EqU".
    for (std::size_t i = 0; i < mixed.size(); i += 2)
        mixed[i] = static_cast<char>(mixed[i] >= 'a' && mixed[i] <= 'z' ? mixed[i] - 32 : mixed[i]);
    std::vector<std::string> variants;
    for (const std::string& form : {word, upper, mixed}) {
        // Ten endings per form, plus the shortened and the prefixed form, give 12 variants for
        // each of the three forms and one more for the changed letter: 37 in all.
        for (const char* ending : {"", " ", ":", ",", "\t", "x", "1", "\xe9", " t0", ":x"})
            variants.push_back(form + ending);
        // Dropping the last byte gives a proper prefix of the word, for example "eq" from "equ".
        variants.push_back(form.substr(0, form.size() - 1));
        variants.push_back("z" + form);
    }
    std::string changed = word;
    // The last letter becomes 'q', or 'r' when it already is 'q', so the changed word always
    // differs from the original in its final byte.
    changed.back() = static_cast<char>(changed.back() == 'q' ? 'r' : 'q');
    variants.push_back(changed);
    return variants;
}

TEST(PerfOpcodeLookup, AgreesWithTheTableScanOnEveryNameAndItsNeighbours) {
    // Starting texts of one byte or none, plus equ and two near misses of it, before the variants
    // of every table name are added.
    std::vector<std::string> texts = {"", " ", ":", "\t", "equ", "equr", "equne", "1", "\xe9"};
    for (const OpcodeEntry& entry : OPCODES) {
        // The table name's last byte is dropped before building variants, so the bare word is what
        // gets varied.
        const std::string name(entry.name.substr(0, entry.name.size() - 1));
        for (const std::string& variant : variantsOf(name))
            texts.push_back(variant);
    }
    for (const InstructionSet set : {InstructionSet::Cpu, InstructionSet::Rsp}) {
        for (const std::string& text : texts) {
            // Positions run up to text.size() inclusive, so a lookup that starts at the very end,
            // with nothing left to read, is compared too.
            for (std::size_t position = 0; position <= text.size(); ++position) {
                const auto expected = linearOpcode(text, position, set);
                const auto found = lookupOpcode(text, position, set);
                // An assertion, not an expectation, so a disagreement on presence stops the loop
                // before the optional values are dereferenced below.
                ASSERT_EQ(found.has_value(), expected.has_value())
                    << "\"" << text << "\" at " << position;
                if (!found)
                    continue;
                EXPECT_EQ(found->index, expected->index) << text;
                EXPECT_EQ(found->end, expected->end) << text;
                EXPECT_EQ(found->notOnRsp, expected->notOnRsp) << text;
            }
        }
    }
}

std::vector<std::string> labelNames(std::mt19937& random, std::size_t count) {
    // Fourteen characters come before the terminating NUL, which is why the pick below takes the
    // remainder by 14. They include a tab, a plus sign, a dot and a high byte.
    static const char LETTERS[] = "abcxyz_019+.\t\xe9";
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        // Each name starts with "l" and its index and then gets zero to three random characters,
        // for example "l12" or "l12x+".
        std::string name = std::string("l").append(std::to_string(i));
        for (std::size_t k = random() % 4; k > 0; --k)
            name.push_back(LETTERS[random() % 14]);
        names.push_back(name);
    }
    return names;
}

TEST(PerfSymbolTable, FindSymbolAgreesWithTheRecordScanAsTheTableGrows) {
    // A fixed seed makes the names, and so every failing text, the same on each run.
    std::mt19937 random(13);
    const std::vector<std::string> labels = labelNames(random, 3000);
    SymbolTable symbols;
    // No room reserved: every growth of the index happens on the way.
    symbols.allocate(0);
    symbols.addBuiltinSymbols();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        symbols.appendLabel(labels[i]);
        // Lookups are checked only after every 97th label (0, 97, 194, ...), so the table is
        // tested at many sizes without a full check after each append.
        if (i % 97 != 0)
            continue;
        // The step 1 + i / 7 samples about seven earlier labels: for i = 194 the step is 28 and k
        // runs 0, 28, ..., 168.
        for (std::size_t k = 0; k <= i; k += 1 + i / 7) {
            for (const std::string& text : variantsOf(labels[k])) {
                const auto expected = linearSymbol(symbols, text, 0);
                ASSERT_EQ(symbols.findSymbol(text, 0), expected) << "\"" << text << "\"";
                // The same text behind two spaces, looked up from offset 2, checks that the start
                // offset is honoured and gives the same record.
                ASSERT_EQ(symbols.findSymbol("  " + text, 2), expected) << "\"" << text << "\"";
            }
        }
    }
    // Builtin names in other letter cases, and followed by a colon or comma, must give the record
    // the scan gives.
    for (const char* builtin : {"r0", "ZERO", "pc", "C07", "s8:", "ra,", "Status"}) {
        EXPECT_EQ(symbols.findSymbol(builtin, 0), linearSymbol(symbols, builtin, 0)) << builtin;
    }
}

TEST(PerfSymbolTable, ARepeatedNameIsFoundAtItsFirstRecord) {
    // The loader never enters a name twice; if anything did, table order still wins.
    SymbolTable symbols;
    // The count passed is only four past the builtins, while more than six hundred labels follow.
    symbols.allocate(BUILTIN_SYMBOLS + 4);
    symbols.addBuiltinSymbols();
    const std::uint32_t first = symbols.appendLabel("twice");
    // Six hundred fillers sit between the two entries of "twice", so the second lies far from the
    // first.
    for (int i = 0; i < 600; ++i)
        symbols.appendLabel("fill" + std::to_string(i));
    symbols.appendLabel("twice");
    EXPECT_EQ(symbols.findExact("twice"), first);
    // The upper-case text with a trailing colon still resolves to the first record, the same
    // answer the scan gives.
    EXPECT_EQ(symbols.findSymbol("TWICE:", 0), first);
    EXPECT_EQ(linearSymbol(symbols, "TWICE:", 0), first);
}

TEST(PerfSymbolTable, LookupsInLoadingOrderAgreeWithTheRecordScan) {
    // The order a pass defines labels in, with near misses and repeats between them.
    std::mt19937 random(19);
    const std::vector<std::string> labels = labelNames(random, 400);
    // Runs once with every name entered once, and once with labels[7] entered a second time at the
    // end.
    for (bool repeat : {false, true}) {
        SymbolTable symbols;
        symbols.allocate(0);
        symbols.addBuiltinSymbols();
        for (const std::string& label : labels)
            symbols.appendLabel(label);
        // A name entered twice: the first record must still be the answer.
        if (repeat)
            symbols.appendLabel(labels[7]);
        // The second round repeats the same lookups in the same order, so whatever the first round
        // left behind in the table is met again.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& label : labels) {
                for (const std::string& text :
                     {label, label + ":", label + "x", "\t" + label, label, label + " nop"}) {
                    ASSERT_EQ(symbols.findSymbol(text, 0), linearSymbol(symbols, text, 0))
                        << "\"" << text << "\"" << (repeat ? " with a repeated name" : "");
                }
            }
        }
        // Right after the last label the next record is the repeated one.
        symbols.findSymbol(labels.back(), 0);
        // labels[7] is looked up right after the last label, the case the comment above describes,
        // both with and without the repeat.
        EXPECT_EQ(symbols.findSymbol(labels[7], 0), linearSymbol(symbols, labels[7], 0));
        // Empty and delimiter-only texts, a text starting with a space, and builtin names in two
        // spellings.
        for (const char* text : {"", ":", " x", "r0", "zero:"})
            EXPECT_EQ(symbols.findSymbol(text, 0), linearSymbol(symbols, text, 0)) << text;
    }
}

// The expression lookup as a walk over every record in table order.
std::optional<std::uint32_t> linearReference(const SymbolTable& symbols, std::string_view text,
                                             std::size_t start) {
    // Uses matchExpressionName, the matching rule for expression operands, not matchSymbolName,
    // and takes the lowest index that matches.
    for (std::uint32_t i = 0; i < symbols.count(); ++i)
        if (matchExpressionName(text, start, symbols[i].name)) return i;
    return std::nullopt;
}

// Every text at every start: same record, same end position, as the walk.
void expectReferencesAgree(AssemblyState& state, const std::vector<std::string>& texts,
                           const std::string& table) {
    for (const std::string& text : texts) {
        // Every start offset up to and including the end of the text is tried.
        for (std::size_t start = 0; start <= text.size(); ++start) {
            const auto expected = linearReference(state.symbols, text, start);
            std::size_t position = start;
            std::uint32_t index = 0;
            const DiagnosticCode code = findSymbolReference(state, text, position, index);
            const std::string where = table + ": \"" + text + "\" at " + std::to_string(start);
            // The lookup must report DIAG_OK exactly when the walk finds a record.
            ASSERT_EQ(code == DIAG_OK, expected.has_value()) << where;
            if (!expected) {
                // On a miss the position must come back unchanged.
                EXPECT_EQ(position, start) << where;
                continue;
            }
            ASSERT_EQ(index, *expected) << where;
            // On a hit the position is start plus the stored name's size less one. Appended labels
            // are stored with one trailing space, as the random test's check against name + " "
            // relies on. So for "l_1" in "l_1+1" from 0 the position is 3, the '+'.
            EXPECT_EQ(position, start + state.symbols[index].name.size() - 1) << where;
        }
    }
}

// Names around the packed length of eight and around the register names,
// none holding a byte that ends a name; "sp" entered again must still give the register.
const std::vector<std::string> PLAIN_LABELS = {
    "t", "t0x", "zer", "zeros", "r", "r32", "r010", "entrylo", "entrylo00", "errorepcx",
    "abcdefg", "abcdefgh", "abcdefghi", "abcdefgg", "\t", "\tx", "\xe9t\xe9", "~x", "x~",
    "#x", "$y", "1a", "a\xff", "pcx", "l_0", "l_1", "l_10", "L_11x"};

std::vector<std::string> referenceTexts(const SymbolTable& symbols) {
    // Texts that hold no name: empty, operators, a number, brackets, a leading space, and three
    // bytes with a NUL in the middle.
    std::vector<std::string> texts = {"", "+", "-5", "~", "(", ")", ",", " x",
                                      std::string("a\0b", 3)};
    for (std::uint32_t i = 0; i < symbols.count(); ++i) {
        // The stored name's final byte is dropped so the variants are built from the bare name.
        const std::string name = symbols[i].name.substr(0, symbols[i].name.size() - 1);
        for (const std::string& variant : variantsOf(name)) {
            texts.push_back(variant);
            // Each variant is also followed by operator, bracket and register text that an operand
            // can continue with.
            for (const std::string after : {"+1", ")", "(sp)", "-x", "@2"})
                texts.push_back(variant + after);
            // A NUL right after the name, then another byte, checks where a name ends at a zero
            // byte.
            texts.push_back(variant + std::string("\0x", 2));
        }
    }
    return texts;
}

TEST(PerfSymbolReference, OneLookupPerNameAgreesWithTheRecordWalk) {
    AssemblyState state;
    state.symbols.allocate(0);
    state.symbols.addBuiltinSymbols();
    // Labels follow the builtins, so index BUILTIN_SYMBOLS is the first label; "sp" is appended
    // after all of them.
    for (const std::string& label : PLAIN_LABELS) state.symbols.appendLabel(label);
    state.symbols.appendLabel("sp");
    // No name may use a NAME_DELIMITERS byte yet; that is what separates this first comparison
    // from the second.
    for (char c : NAME_DELIMITERS) ASSERT_FALSE(state.symbols.nameUses(c)) << int(c);
    expectReferencesAgree(state, referenceTexts(state.symbols), "plain names");

    // One name with an operator byte: from then on longer names can match too.
    state.symbols.appendLabel("t0x+1");
    state.symbols.appendLabel("l_1+l_0");
    expectReferencesAgree(state, referenceTexts(state.symbols), "with operator names");
}

TEST(PerfSymbolReference, ATableWithoutTheRegisterNamesAgreesWithTheRecordWalk) {
    // Long names where the registers usually stand, and a table of registers only.
    AssemblyState labelsOnly;
    // No builtins here, so labels occupy the indices the register names would otherwise hold.
    labelsOnly.symbols.allocate(0);
    for (int i = 0; i < 150; ++i)
        labelsOnly.symbols.appendLabel((i % 3 == 0 ? "a_rather_long_name" : "n") +
                                       std::to_string(i));
    for (const std::string& label : PLAIN_LABELS) labelsOnly.symbols.appendLabel(label);
    expectReferencesAgree(labelsOnly, referenceTexts(labelsOnly.symbols), "labels only");

    AssemblyState registersOnly;
    // Exactly the builtins and nothing else.
    registersOnly.symbols.allocate(BUILTIN_SYMBOLS);
    registersOnly.symbols.addBuiltinSymbols();
    std::vector<std::string> texts = referenceTexts(registersOnly.symbols);
    // Each plain label, a name this table was not given, is added followed by ",t0".
    for (const std::string& label : PLAIN_LABELS) texts.push_back(label + ",t0");
    expectReferencesAgree(registersOnly, texts, "registers only");
}

TEST(PerfSymbolReference, ManyRandomNamesAgreeWithTheRecordWalk) {
    std::mt19937 random(23);
    // Fifteen characters come before the NUL, so sizeof LETTERS - 1 picks among them only; '#',
    // '$' and '~' are among them.
    static const char LETTERS[] = "abrtz_019.\t\xe9#$~";
    AssemblyState state;
    state.symbols.allocate(0);
    state.symbols.addBuiltinSymbols();
    std::vector<std::string> names;
    // Draws until 1500 names have been appended.
    while (names.size() < 1500) {
        std::string name;
        // Names are one to eleven characters long.
        for (std::size_t k = 1 + random() % 11; k > 0; --k)
            name.push_back(LETTERS[random() % (sizeof LETTERS - 1)]);
        // A name is skipped only when the walk's first match is a record whose stored text is the
        // name plus a space, that is, an exact earlier entry. Names that merely share a prefix are
        // still added.
        if (linearReference(state.symbols, name, 0) &&
            state.symbols[*linearReference(state.symbols, name, 0)].name == name + " ")
            continue;  // the loader enters a name once
        state.symbols.appendLabel(name);
        names.push_back(name);
    }
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 4000; ++i) {
        std::string text = names[random() % names.size()];
        // Each text is a random name, maybe cut to a random length from zero to its full size,
        // maybe given one more random character, and maybe followed by '+' or ',' and another
        // name.
        if (random() % 2) text.resize(random() % (text.size() + 1));
        if (random() % 2) text.push_back(LETTERS[random() % (sizeof LETTERS - 1)]);
        if (random() % 2) text += (random() % 2 ? "+" : ",") + names[random() % names.size()];
        texts.push_back(text);
    }
    expectReferencesAgree(state, texts, "random names");
}

// What one evaluation leaves behind, to compare two of them whole.
struct EvaluationResult {
    // Every output the evaluators set is held here, so the defaulted == below compares both runs
    // in full, including the records read, in order.
    std::uint32_t value;
    std::size_t position;
    bool error, registerRead, indirect, cop0, allKnown, lineKnown;
    DiagnosticCode code;
    std::uint32_t uncertain;
    std::vector<std::uint32_t> recordsRead;
    bool readAllKnown;

    bool operator==(const EvaluationResult&) const = default;
};

template <typename Evaluate>
EvaluationResult evaluateWith(AssemblyState& state, const std::string& text, std::size_t start,
                              bool allKnown, Evaluate evaluate) {
    ExpressionLog log;
    // The log lives on this function's stack, so it is attached only for the evaluation and
    // detached before returning.
    state.expressionLog = &log;
    state.allKnown = allKnown;
    state.lineKnown = true;
    // Each flag is reset before each call so that what one evaluation sets cannot show up in the
    // next, and both evaluators start from the same code, DIAG_COMPLEX_EXPRESSION.
    state.uncertaintyCount = 0;
    state.exprError = false;
    state.exprRegister = false;
    state.exprIndirect = false;
    state.exprCop0 = false;
    state.exprErrorCode = DIAG_COMPLEX_EXPRESSION;
    std::size_t position = start;
    // The evaluator moves position past what it read, and that end is part of the compared result.
    const std::uint32_t value = evaluate(state, text, position);
    state.expressionLog = nullptr;
    return {value,           position,           state.exprError,     state.exprRegister,
            state.exprIndirect, state.exprCop0,  state.allKnown,      state.lineKnown,
            state.exprErrorCode, state.uncertaintyCount, log.records, log.readAllKnown};
}

TEST(PerfOperandExpression, AgreesWithTheFullEvaluator) {
    const std::vector<std::string> texts = {
        "t0", "t0,", "T0 ,x", "t0+1", "t0 +1", "sp)", "(sp)", "8(sp)", "-8(sp)", "~0,", "l_1",
        "l_1,t0", "L_1+4", "l_1-l_10", "l_1(sp)", "l_1)", "x,", "undefined", "undefined+1",
        "undefined,", "$ff", "$FF,", "0x10,", "0X10", "#17", "%101", "%102", "12z", "12 ,",
        "4294967296", "4294967296,", "7/0", "7%0,", "sp+4", "sp*2,", "status", "status,",
        "Status+1", "pc", "pc+8", "a+b", "a+b,", "~1", "", " t0", "t0 ", std::string("t0\0+1", 5),
        std::string("\0t0", 3), ")", "(", "loop:", "l_1:", "'s'", "+5", "1<32", "2^-1", "0^-1",
        "16@2", "$", "0x", "t0x", "\tx", "\tx+1", "zero+r0", "r0(r0)", "r0 (r0)", "-t0", "--5"};
    // Runs on a table without, then with, names that contain '+'.
    for (const bool operatorNames : {false, true}) {
        AssemblyState state;
        state.symbols.allocate(0);
        state.symbols.addBuiltinSymbols();
        for (const char* label : {"l_1", "l_10", "\tx", "x", "loop"})
            state.symbols.appendLabel(label);
        if (operatorNames) {
            state.symbols.appendLabel("a+b");
            state.symbols.appendLabel("t0+1");
        }
        state.symbols[BUILTIN_SYMBOLS].known = true;  // l_1; the others stay unknown
        state.symbols[BUILTIN_SYMBOLS].value = 0x100;
        // l_10 gets a value while it stays unknown, so a value on an unknown record is in play
        // too.
        state.symbols[BUILTIN_SYMBOLS + 1].value = 0x2000;
        for (const std::string& text : texts) {
            for (std::size_t start = 0; start <= text.size(); ++start) {
                // Both states of allKnown are tried, as allKnown is set on entry and compared
                // afterwards.
                for (const bool allKnown : {true, false}) {
                    const EvaluationResult expected =
                        evaluateWith(state, text, start, allKnown, evaluateExpression);
                    const EvaluationResult found =
                        evaluateWith(state, text, start, allKnown, evaluateOperandExpression);
                    // Compared whole; the message prints the value, position and code of both
                    // runs.
                    EXPECT_TRUE(found == expected)
                        << "\"" << text << "\" at " << start << (allKnown ? "" : ", allKnown clear")
                        << (operatorNames ? ", with operator names" : "") << ": value "
                        << found.value << " / " << expected.value << ", position "
                        << found.position << " / " << expected.position << ", code "
                        << found.code << " / " << expected.code;
                }
            }
        }
    }
}

TEST(PerfExpressionNumbers, DigitsOfEveryBaseAgreeWithTheDigitWalk) {
    const std::string digits = "0123456789abcdef";
    AssemblyState state;
    for (const auto& [prefix, base] : std::vector<std::pair<std::string, std::size_t>>{
             {"", 10}, {"$", 16}, {"0x", 16}, {"%", 2}, {"#", 8}}) {
        // Every byte except zero is placed between digits.
        for (int byte = 1; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            // Without a prefix the text is "1", the byte, "1"; with one it is the prefix, the
            // byte, "1". For example "151" gives (1*10+5)*10+1 = 151, and "$a1" gives 10*16+1 =
            // 161.
            const std::string text = prefix + (prefix.empty() ? "1" : "") + std::string(1, c) + "1";
            // The digit walk: a digit of the base is its folded index below the base.
            const char folded = foldLower(c);
            const std::size_t index = digits.find(folded);
            const bool digit = index != std::string::npos && index < base;
            state.exprError = false;
            std::size_t position = 0;
            const std::uint32_t value = parseNumber(state, text, position);
            if (digit) {
                const std::uint32_t expected =
                    prefix.empty() ? static_cast<std::uint32_t>((1 * base + index) * base + 1)
                                   : static_cast<std::uint32_t>(index * base + 1);
                EXPECT_EQ(value, expected) << text;
                EXPECT_EQ(position, text.size()) << text;
            } else if (prefix.empty()) {
                EXPECT_EQ(value, 1u) << text;
                EXPECT_EQ(position, 1u) << text;
            } else {
                // Right after a prefix, a non-digit sets exprError.
                EXPECT_TRUE(state.exprError) << text;
            }
        }
    }
}

} // namespace
} // namespace vortel
