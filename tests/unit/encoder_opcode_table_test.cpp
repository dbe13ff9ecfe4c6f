// Opcode lookup: whole words in any letter case, first match in table order.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "encoder/opcode_table.h"

namespace vortel {
namespace {

// One lookup: the line, the offset where the search starts, the expected table index (nullopt when
// nothing matches) and the offset just past the matched name; for example "  lw t0" searched from
// offset 2 ends at 4.
struct LookupCase {
    const char* line;
    std::size_t position;
    std::optional<std::size_t> index;
    std::size_t end;
};

// A name matches only when a blank, a colon or the end of the line follows it, so a comma or a tab
// after it gives no match, as "nop," and "lw\tt0" show. Longer names are told apart from their
// prefixes: "dsll32" is entry 40 while "dsll" is 39, and "lbu" is 1 while "lb" is 0.
TEST(OpcodeLookup, FindsWholeWordsInAnyCase) {
    const std::vector<LookupCase> cases = {
        {"lw t0, 4(sp)", 0, 9, 2}, {"LW t0", 0, 9, 2}, {"Lw", 0, 9, 2}, {"lw:", 0, 9, 2},
        {"  lw t0", 2, 9, 4}, {"nop", 0, 102, 3}, {"nop,", 0, std::nullopt, 0},
        {"dsll32 t0, t1, 4", 0, 40, 6}, {"dsll t0", 0, 39, 4}, {"DCW 1, 2", 0, 99, 3},
        {"lbu t0", 0, 1, 3}, {"lb t0", 0, 0, 2}, {"lw\tt0", 0, std::nullopt, 0},
        {"l w", 0, std::nullopt, 0}, {"beqzl t0, 0", 0, 115, 5}, {"bnez", 0, 112, 4},
        {"watch 5", 0, 123, 5}, {"equ 5", 0, std::nullopt, 0}, {"", 0, std::nullopt, 0},
        {"addiu,", 0, std::nullopt, 0}, {"ERET", 0, 109, 4}, {"j target", 0, 90, 1},
    };
    for (const LookupCase& c : cases) {
        const auto match = lookupOpcode(c.line, c.position);
        // Asserted first so that the dereferences below run only when a match was both expected
        // and found.
        ASSERT_EQ(match.has_value(), c.index.has_value()) << c.line;
        if (!match) continue;
        EXPECT_EQ(match->index, *c.index) << c.line;
        EXPECT_EQ(match->end, c.end) << c.line;
    }
}

// Each name ends in a blank, so upper-casing it and appending "x" gives the word followed by an
// operand. Finding index i shows that no earlier entry matches the same word, because lookup takes
// the first match in table order.
TEST(OpcodeLookup, EveryEntryIsFoundUnderItsOwnName) {
    for (std::size_t i = 0; i < OPCODE_TABLE.size(); ++i) {
        std::string upper(OPCODE_TABLE[i].name);
        // Upper-cases ASCII by hand: only a to z move down by 32, and every other character stays
        // as it is.
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        const auto match = lookupOpcode(upper + "x", 0);
        ASSERT_TRUE(match.has_value()) << OPCODE_TABLE[i].name;
        EXPECT_EQ(match->index, i) << OPCODE_TABLE[i].name;
    }
}

TEST(OpcodeTable, KindsAgreeWithTheOperandCounts) {
    for (const OpcodeEntry& entry : OPCODE_TABLE) {
        ASSERT_EQ(entry.name.back(), ' ') << entry.name;
        ASSERT_LE(entry.operandCount, 3) << entry.name;
        for (std::size_t i = 0; i < 3; ++i) {
            // A directive must leave all three kinds empty whatever its operand count, while an
            // instruction fills exactly its first operandCount slots and no more.
            const bool used = i < entry.operandCount && !(entry.flags & OPF_DIRECTIVE);
            if (used) {
                EXPECT_NE(entry.operandKinds[i], KIND_NONE) << entry.name << i;
            } else {
                EXPECT_EQ(entry.operandKinds[i], KIND_NONE) << entry.name << i;
            }
        }
        if (entry.flags & OPF_DIRECTIVE) {
            EXPECT_LT(entry.baseOpcode, 17u) << entry.name;
        }
    }
}

}  // namespace
}  // namespace vortel
