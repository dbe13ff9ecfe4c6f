/*
 * Encodes one statement. The equ-style assignment keywords are tried first. Otherwise the mnemonic
 * is looked up for the current instruction set, its operands are parsed, the optional observer
 * sees the result, the short forms are applied, and the operand count is checked. Directives are
 * dispatched through DIRECTIVE_HANDLERS by the low 16 bits of the entry's base opcode.
 * Instructions are packed, checked against the RSP window when assembling for the RSP, written
 * big-endian, and advance pc by 4. A watch hit is reported only when nothing else failed.
 */
#include "encoder/line_encoder.h"

#include <array>

#include "encoder/assignments.h"
#include "encoder/instruction_packer.h"
#include "encoder/opcode_table.h"
#include "encoder/operand_parser.h"
#include "encoder/operands.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

using AssignmentHandler = DiagnosticCode (*)(AssemblyState&, std::string_view, std::size_t);

struct AssignmentKeyword {
    std::string_view name;  // one trailing blank, as the name matcher wants
    AssignmentHandler handler;
};

constexpr std::array<AssignmentKeyword, 3> ASSIGNMENTS{{
    {"equ ", assignEqu},
    {"equr ", assignEqur},
    {"equne ", assignEqune},
}};

// Every keyword starts with this letter, so other words skip the keyword tests.
constexpr char ASSIGNMENT_INITIAL = 'e';

// Together with the static_assert, this breaks the build if a keyword with another initial is
// added, since such a keyword would otherwise be skipped by the initial test in encodeLine.
constexpr bool keywordsShareTheInitial() {
    for (const AssignmentKeyword& keyword : ASSIGNMENTS)
        if (keyword.name[0] != ASSIGNMENT_INITIAL) return false;
    return true;
}
static_assert(keywordsShareTheInitial());

// 2^12 = 4096 bytes per window.
constexpr unsigned RSP_WINDOW_BITS = 12;

// The result of a statement that got through: the watch hit is reported last.
DiagnosticCode finish(bool watchHit) { return watchHit ? DIAG_WATCH_HIT : DIAG_OK; }

// This makes sure at compile time that every directive's slot indexes inside DIRECTIVE_HANDLERS.
constexpr bool directiveSlotsInRange() {
    for (const OpcodeEntry& entry : OPCODES)
        if ((entry.flags & OPF_DIRECTIVE) && (entry.baseOpcode & 0xFFFF) >= DIRECTIVE_SLOTS)
            return false;
    return true;
}
static_assert(directiveSlotsInRange());

constexpr bool readsEveryKindAsExpression(const OpcodeEntry& entry) {
    for (const OperandKind kind : entry.operandKinds)
        if (OPERAND_KINDS[kind].reading != READ_EXPRESSION) return false;
    return true;
}

// Rows that read some slot in a way of its own (FPU registers, float literals);
// the others keep the parser on its plain path.
constexpr auto READS_OWN_SLOTS = [] {
    // This is computed once at compile time, with one flag per OPCODES row. Rows whose flag is
    // false pass null kinds to the parser.
    std::array<bool, OPCODES.size()> reads{};
    for (std::size_t i = 0; i < OPCODES.size(); ++i)
        reads[i] = !readsEveryKindAsExpression(OPCODES[i]);
    return reads;
}();

// The RSP's program counter has 12 bits: a jump or branch lands in the 4 KB
// window of the instruction itself, whatever its target's upper bits say.
bool leavesRspWindow(const OpcodeEntry& entry, const OperandList& operands, std::uint32_t pc) {
    const bool jump = (entry.flags & OPF_JUMP_TARGET) != 0;
    const bool branch = (entry.flags & OPF_PC_RELATIVE) != 0;
    if (!jump && !branch) return false;
    // Only the first numeric operand is compared, which for a branch is its target. Example: pc
    // 0x1FFC and target 0x2000 lie in windows 0x1 and 0x2, so the target leaves the window.
    for (int i = 1; i <= operands.count && i <= static_cast<int>(MAX_OPERAND_FIELDS); ++i) {
        if (OPERAND_KINDS[entry.operandKinds[i - 1]].type != OPERAND_NUMBER) continue;
        return (operands.value[i] >> RSP_WINDOW_BITS) != (pc >> RSP_WINDOW_BITS);
    }
    return false;
}

// Example: a three-operand entry with OPF_OPTIONAL_LAST accepts 2 or 3 operands.
// OPF_OPTIONAL_OPERAND adds 0 to the accepted counts.
bool countAccepted(const OpcodeEntry& entry, int count) {
    if (count == entry.operandCount) return true;
    if (entry.flags & OPF_VARIABLE_COUNT) return true;
    if ((entry.flags & OPF_OPTIONAL_LAST) && count + 1 == entry.operandCount) return true;
    return (entry.flags & OPF_OPTIONAL_OPERAND) && count == 0;
}

}  // namespace

DiagnosticCode encodeLine(AssemblyState& state, std::uint32_t& pc, std::string_view line,
                          std::size_t position, OutputFile& output) {
    EncodedWord encoded;
    return encodeLine(state, pc, line, position, output, encoded);
}

DiagnosticCode encodeLine(AssemblyState& state, std::uint32_t& pc, std::string_view line,
                          std::size_t position, OutputFile& output, EncodedWord& encoded,
                          StatementObserver* observer) {
    // This is cleared first, so no failure path reports the word of an earlier call.
    encoded.written = false;
    if (foldLower(charAt(line, position)) == ASSIGNMENT_INITIAL) {
        for (const AssignmentKeyword& keyword : ASSIGNMENTS) {
            const NameMatch match = matchSymbolName(line, position, keyword.name);
            // The handler parses from the end of the keyword match, and an assignment never
            // reaches the opcode lookup.
            if (match.matched) return keyword.handler(state, line, match.end);
        }
    }
    const auto found = lookupOpcode(line, position, state.instructionSet);
    if (!found) return DIAG_UNKNOWN_INSTRUCTION;
    if (found->notOnRsp) return DIAG_NOT_ON_RSP;
    const OpcodeEntry& entry = OPCODES[found->index];
    // The watch compares pc as it stood before the statement.
    const bool watchHit = state.watchEnabled && pc == state.watchAddress;
    const bool directive = (entry.flags & OPF_DIRECTIVE) != 0;

    const int limit = (entry.flags & OPF_VARIABLE_COUNT) ? MAX_OPERANDS : entry.operandCount;
    OperandList operands{OperandList::SLOTS_SET_BY_PARSER};
    const DiagnosticCode parsed =
        parseOperands(state, line, skipDelimiters(line, found->end), operands, limit,
                      READS_OWN_SLOTS[found->index] ? &entry.operandKinds : nullptr);
    if (observer != nullptr)
        observer->onStatement(state, {line, position, found->index, operands, parsed, pc});
    // An unresolved instruction still takes its 4 bytes, so later addresses stay right. Directives
    // go on with certain set to false, because their size can depend on their operands.
    if (parsed == DIAG_UNCERTAIN && !directive) {
        // The word is written in a later pass; its place is kept.
        pc += 4;
        return DIAG_OK;
    }
    if (parsed != DIAG_OK && parsed != DIAG_UNCERTAIN) return parsed;
    const bool certain = parsed == DIAG_OK;

    applyShortForms(entry, operands);
    if (!countAccepted(entry, operands.count)) return DIAG_PARAMETER_EXPECTED;

    if (directive) {
        // Only the low 16 bits are the slot; the static_assert above keeps them in range.
        const DirectiveHandler handler = DIRECTIVE_HANDLERS[entry.baseOpcode & 0xFFFF];
        const DiagnosticCode code = handler(state, operands, pc, certain, output);
        return code != DIAG_OK ? code : finish(watchHit);
    }
    const PackedWord packed = packInstruction(entry, operands, pc);
    if (packed.code != DIAG_OK) return packed.code;
    // This runs after packing, so type and range errors are reported before a window error.
    if (state.instructionSet == InstructionSet::Rsp && leavesRspWindow(entry, operands, pc))
        return DIAG_OUTSIDE_RSP_WINDOW;
    // Nothing is written until every check has passed.
    output.writeWordBigEndian(packed.word);
    pc += 4;
    encoded.written = true;
    encoded.word = packed.word;
    return finish(watchHit);
}

}  // namespace vortel
