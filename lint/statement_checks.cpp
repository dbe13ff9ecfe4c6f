/*
 * Runs per-statement lint checks as the assembler walks a program: onStatement is called for each
 * statement and hands it to check methods that turn suspect constructs into warnings through warn.
 * Opcode-table entries are picked out by index or by flags, and small helpers decide which entries
 * transfer control, emit code or take zero-extended immediates. Two members carry state between
 * calls: previous_ records whether the last counted statement was a branch or jump, and
 * misaligned_ whether the last one was an instruction off a 4-byte boundary. Statements must
 * therefore arrive in program order.
 */
#include "lint/statement_checks.h"

#include <array>
#include <cstdio>

#include "encoder/instruction_packer.h"
#include "encoder/opcode_table.h"
#include "lint/precedence.h"
#include "symbols/symbol_table.h"

namespace vortel::lint {

namespace {

// Indexed by register number; registerName shows any number past the end as "r" plus the number,
// so 40 prints as r40.
constexpr std::array<std::string_view, 32> REGISTER_NAMES{
    "r0", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra"};

// Positions in OPCODES of entries that the checks below single out by index rather than by flags.
constexpr std::size_t ENTRY_LUI = 50;
constexpr std::size_t ENTRY_JALR = 92;
constexpr std::size_t ENTRY_JR = 93;
constexpr std::size_t ENTRY_LI = 103;
constexpr std::size_t ENTRY_LA = 104;
constexpr std::size_t ENTRY_MOVE = 105;
constexpr std::uint32_t REGISTER_RA = 31;

// Directives that neither emit nor move the location counter: they leave a
// delay slot open.
constexpr std::array<std::size_t, 4> SILENT_DIRECTIVES{120, 121, 122, 123};

// The register form that takes the value once it is in a register.
struct RegisterForm {
    // Both names are compared with mnemonic() output, that is, without the table name's final
    // character.
    std::string_view immediate;
    std::string_view registerForm;
};
// immediateAdvice scans this table by immediate mnemonic; an instruction not listed gets the
// generic advice.
constexpr std::array<RegisterForm, 9> REGISTER_FORMS{{
    {"addi", "add"}, {"addiu", "addu"}, {"daddi", "dadd"}, {"daddiu", "daddu"}, {"slti", "slt"},
    {"sltiu", "sltu"}, {"andi", "and"}, {"ori", "or"}, {"xori", "xor"}}};

// Drops the final character of the table name; the result is both what users see and what the name
// comparisons below test.
std::string_view mnemonic(std::size_t entryIndex) {
    const std::string_view name = OPCODES[entryIndex].name;
    return name.substr(0, name.size() - 1);
}

// Lowercase hex with a leading '$', e.g. 255 becomes "$ff"; sixteen bytes hold the longest,
// "$ffffffff", and its terminator.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%x", value);
    return text;
}

// The value as a user wrote it: negative numbers as such, with the hex beside.
std::string describe(std::uint32_t value) {
    // Reads the bits as signed, so 0xFFFF8000 prints as "-32768 ($ffff8000)".
    const auto asSigned = static_cast<std::int32_t>(value);
    return std::to_string(asSigned) + " (" + hex(value) + ")";
}

std::string registerName(std::uint32_t number) {
    if (number < REGISTER_NAMES.size()) return std::string(REGISTER_NAMES[number]);
    return std::string(1, 'r').append(std::to_string(number));
}

// Strips only spaces, not tabs.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// PC-relative branches and entries with a jump target come from flags; jalr and jr are added by
// index.
bool isTransfer(std::size_t entryIndex) {
    const OpcodeEntry& entry = OPCODES[entryIndex];
    return (entry.flags & (OPF_PC_RELATIVE | OPF_JUMP_TARGET)) != 0 || entryIndex == ENTRY_JALR ||
           entryIndex == ENTRY_JR;
}

// Anything without the directive flag emits, and li, la and move count as emitting whatever their
// flags say; other directives count as data.
bool emitsInstruction(std::size_t entryIndex) {
    const OpcodeEntry& entry = OPCODES[entryIndex];
    return (entry.flags & OPF_DIRECTIVE) == 0 || entryIndex == ENTRY_LI ||
           entryIndex == ENTRY_LA || entryIndex == ENTRY_MOVE;
}

bool fitsSigned16(std::uint32_t value) {
    const auto asSigned = static_cast<std::int32_t>(value);
    return asSigned >= -32768 && asSigned <= 32767;
}

// Keeps the low half and copies its top bit upward: 0x12348000 becomes 0xFFFF8000, while
// 0x00017FFF becomes 0x7FFF.
std::uint32_t signExtend16(std::uint32_t value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(value & 0xFFFF)));
}

// The operand text after the first comma: the address operand of a load or store.
std::string_view secondOperandText(const StatementView& statement) {
    // The search starts at statement.position rather than at the start of the line.
    const std::size_t comma = statement.line.find(',', statement.position);
    if (comma == std::string_view::npos) return {};
    return trimmed(statement.line.substr(comma + 1));
}

// Whether the text names a symbol rather than only spelling numbers.
bool namesSymbol(std::string_view text) {
    // A token counts as a symbol when it starts with anything but a digit, '$', '%' or '#', so
    // "table+4" names a symbol while "$8000+4" and "12*4" do not.
    constexpr std::string_view SEPARATORS = " ,+-/%*|&!^<>@)(~";
    bool atStart = true;
    for (char c : text) {
        if (SEPARATORS.find(c) != std::string_view::npos) {
            atStart = true;
            continue;
        }
        if (atStart && !(c >= '0' && c <= '9') && c != '$' && c != '%' && c != '#') return true;
        atStart = false;
    }
    return false;
}

// These four take their immediate unsigned, so fieldRule gives them 0..65535 instead of
// -32768..32767.
bool isZeroExtended(std::size_t entryIndex) {
    const std::string_view name = mnemonic(entryIndex);
    return name == "andi" || name == "ori" || name == "xori" || entryIndex == ENTRY_LUI;
}

// For lui with 0x12345678 it suggests $1234. For ori with 0x12345 it first offers $2345 as the low
// half and then the 'la at' route with 'or'.
std::string immediateAdvice(std::size_t entryIndex, std::uint32_t value) {
    const std::string_view name = mnemonic(entryIndex);
    if (entryIndex == ENTRY_LUI)
        return "'lui' takes the upper half of a value: write " + hex(value >> 16) +
               " for its upper half, or 'la' for the whole value";
    if (OPCODES[entryIndex].flags & OPF_LOAD_STORE)
        return "put the address in a register first ('la at, " + hex(value) +
               "') and use an offset that fits";
    for (const RegisterForm& form : REGISTER_FORMS)
        if (form.immediate == name) {
            std::string advice = "load the value into a register with 'la at, " + hex(value) +
                                 "' and use '" + std::string(form.registerForm) + "'";
            if (isZeroExtended(entryIndex))
                advice = "write " + hex(value & 0xFFFF) + " if the low 16 bits are meant, or " +
                         advice;
            return advice;
        }
    return "write a value that fits the field";
}

// For a signed field, low and high hold the signed bounds as 32-bit patterns, so -32768 is stored
// as 0xFFFF8000; fits and rangeText cast back before using them.
struct FieldRule {
    const char* field;
    std::uint32_t low;   // as signed 32-bit values
    std::uint32_t high;
    bool signedField;
};

// Only immediates of non-branch instructions, shift amounts, cache operations and codes get a
// range. A branch's immediate and every other operand kind get nullopt and are not checked.
std::optional<FieldRule> fieldRule(std::size_t entryIndex, OperandKind kind) {
    const bool branch = (OPCODES[entryIndex].flags & OPF_PC_RELATIVE) != 0;
    if (kind == KIND_IMM && !branch) {
        if (isZeroExtended(entryIndex))
            return FieldRule{"zero-extended 16-bit field", 0, 65535, false};
        return FieldRule{"sign-extended 16-bit field", static_cast<std::uint32_t>(-32768), 32767,
                         true};
    }
    if (kind == KIND_SA) return FieldRule{"5-bit shift amount", 0, 31, false};
    if (kind == KIND_OP) return FieldRule{"5-bit cache operation", 0, 31, false};
    if (kind == KIND_CODE) return FieldRule{"20-bit code", 0, 0xFFFFF, false};
    return std::nullopt;
}

bool fits(const FieldRule& rule, std::uint32_t value) {
    if (rule.signedField) {
        const auto v = static_cast<std::int32_t>(value);
        return v >= static_cast<std::int32_t>(rule.low) && v <= static_cast<std::int32_t>(rule.high);
    }
    return value >= rule.low && value <= rule.high;
}

// Gives "-32768..32767" for a signed field and, e.g., "0..31" for a shift amount.
std::string rangeText(const FieldRule& rule) {
    if (rule.signedField)
        return std::to_string(static_cast<std::int32_t>(rule.low)) + ".." +
               std::to_string(static_cast<std::int32_t>(rule.high));
    return std::to_string(rule.low) + ".." + std::to_string(rule.high);
}

}  // namespace

// Drops the warning when its check is off or no place is set. Columns are stored 1-based; a
// statement from an expansion gets column 0, which printFinding leaves out. FindingList::add then
// drops a repeat with the same file, line, column and text.
void StatementChecker::warn(Check check, std::size_t column, std::string text) {
    if (!checks_[check] || place_ == nullptr) return;
    Finding finding;
    finding.file = place_->file;
    finding.line = place_->line;
    finding.column = place_->inExpansion ? 0 : static_cast<std::uint32_t>(column + 1);
    finding.text = std::move(text);
    finding.check = std::string(CHECK_NAMES[check]);
    findings_.add(std::move(finding));
}

// A name starting in column 0 is read as a label. There are two warnings: one when a tab ended up
// inside that name, and one when the name, with no colon after it, is exactly an opcode, as with
// 'nop' written flush left.
void StatementChecker::checkLabelField(std::string_view line) {
    if (!checks_[CHECK_COLUMN_LABEL] || !isSymbolChar(charAt(line, 0))) return;
    std::size_t end = 0;
    while (isSymbolChar(charAt(line, end))) ++end;
    const std::string_view label = line.substr(0, end);
    if (label.find('\t') != std::string_view::npos) {
        std::string shown;
        for (char c : label) shown += c == '\t' ? std::string("\\t") : std::string(1, c);
        warn(CHECK_COLUMN_LABEL, 0,
             "a tab is part of a name, so '" + shown +
                 "' is a label and nothing is assembled for it; indent with spaces");
        return;
    }
    // A colon right after the name marks a label as meant.
    if (charAt(line, end) == ':') return;
    const auto found = lookupOpcode(line, 0);
    if (!found || found->end != end) return;
    const std::string name(label);
    warn(CHECK_COLUMN_LABEL, 0,
         "'" + name + "' in column 0 is a label, not an instruction, and nothing is assembled "
         "for it; indent it with a space, or write '" + name + ":' if a label is meant");
}

// checkDelaySlot comes first and sees every statement, so previous_ follows the program even where
// parsing failed or the PC is unknown.
void StatementChecker::onStatement(AssemblyState& state, const StatementView& statement) {
    checkDelaySlot(statement);
    // The final pass knows every operand and address; earlier ones may not yet.
    if (statement.parsed != DIAG_OK || !state.pcKnown) return;
    checkAlignment(statement);
    checkImmediates(statement);
    checkLi(statement);
    checkLoadBase(statement);
    checkJalr(statement);
    checkPrecedence(state, statement);
}

void StatementChecker::checkImmediates(const StatementView& statement) {
    const OpcodeEntry& entry = OPCODES[statement.entryIndex];
    if (entry.flags & OPF_DIRECTIVE) return;
    // Slots 0 to 3 are all that the short forms and the loop below read, and
    // the parser sets them; copying the whole list cost more than the check.
    OperandList operands(OperandList::SLOTS_SET_BY_PARSER);
    operands.count = statement.operands.count;
    operands.line = statement.operands.line;
    for (std::size_t i = 0; i <= 3; ++i) {
        operands.value[i] = statement.operands.value[i];
        operands.type[i] = statement.operands.type[i];
        operands.text[i] = statement.operands.text[i];
    }
    // A load or store with two operands whose second is a plain number has no base register.
    const bool withoutBase = (entry.flags & OPF_LOAD_STORE) && operands.count == 2 &&
                             operands.type[2] == OPERAND_NUMBER;
    // An address named without a base is load-without-base's to report.
    if (withoutBase && namesSymbol(secondOperandText(statement))) return;
    // After applyShortForms on the copy, operand i is checked against operandKinds[i-1], for i
    // from 1 to 3.
    applyShortForms(entry, operands);
    for (int i = 1; i <= operands.count && i <= 3; ++i) {
        if (operands.type[i] != OPERAND_NUMBER) continue;
        const auto rule = fieldRule(statement.entryIndex, entry.operandKinds[i - 1]);
        if (!rule || fits(*rule, operands.value[i])) continue;
        const std::uint32_t value = operands.value[i];
        // The value shown as kept differs by field. For an unsigned 5-bit field, 40 & 31 keeps 8.
        // For a signed field it is the sign-extended low half, so 0x18000 keeps -32768.
        const std::uint32_t mask = rule->high | (rule->signedField ? 0xFFFF : 0);
        std::uint32_t kept = value & mask;
        if (rule->signedField) kept = signExtend16(value);
        std::string advice = immediateAdvice(statement.entryIndex, value);
        // A doubleword shift by 32..63 gets the '32' form as advice: 'dsll' by 40 becomes "use
        // 'dsll32' with 8".
        if (entry.operandKinds[i - 1] == KIND_SA && mnemonic(statement.entryIndex)[0] == 'd' &&
            value >= 32 && value < 64)
            advice = "use '" + std::string(mnemonic(statement.entryIndex)) + "32' with " +
                     std::to_string(value - 32);
        else if (entry.operandKinds[i - 1] != KIND_IMM)
            advice = "write a value in range";
        warn(CHECK_TRUNCATED_IMMEDIATE, statement.position,
             "value " + describe(value) + " does not fit the " + rule->field + " of '" +
                 std::string(mnemonic(statement.entryIndex)) + "' (" + rangeText(*rule) +
                 ") and becomes " + describe(kept) + "; " + advice);
    }
}

// Values from -32768 to 65535 pass, which covers both readings of 16 bits. Beyond that, 0x18000 is
// reported as becoming -32768 ($ffff8000).
void StatementChecker::checkLi(const StatementView& statement) {
    const OperandList& operands = statement.operands;
    if (statement.entryIndex != ENTRY_LI || operands.count != 2 ||
        operands.type[2] != OPERAND_NUMBER)
        return;
    const std::uint32_t value = operands.value[2];
    const auto asSigned = static_cast<std::int32_t>(value);
    if (asSigned >= -32768 && asSigned <= 65535) return;
    const std::string target = operands.type[1] == OPERAND_REGISTER
                                   ? registerName(operands.value[1])
                                   : std::string("the register");
    warn(CHECK_LI_RANGE, statement.position,
         "'li' loads 16 bits: " + describe(value) + " becomes " + describe(signExtend16(value)) +
             "; write 'la " + target + ", " + hex(value) + "' for a 32-bit value");
}

// Silent directives return before previous_ changes, so a delay slot left open by a branch stays
// open until the next statement that counts. An 'la' there gets its own message; any other
// transfer gets the general one; other instructions pass.
void StatementChecker::checkDelaySlot(const StatementView& statement) {
    const std::size_t index = statement.entryIndex;
    for (std::size_t silent : SILENT_DIRECTIVES)
        if (index == silent) return;
    if (previous_ == Previous::Transfer) {
        const std::string name(mnemonic(index));
        if (index == ENTRY_LA)
            warn(CHECK_DELAY_SLOT, statement.position,
                 "'la' is two instructions, so only its 'lui' runs in the delay slot of the "
                 "branch or jump before it; move the 'la' before the branch");
        else if (isTransfer(index))
            warn(CHECK_DELAY_SLOT, statement.position,
                 "'" + name + "' stands in the delay slot of the branch or jump before it; put "
                 "a 'nop' (or another instruction) between them");
    }
    previous_ = isTransfer(index) ? Previous::Transfer : Previous::Other;
}

// Warns only when the address names a symbol and its value does not fit 16 signed bits; numeric
// addresses are left to checkImmediates. Example: 'lw t0, table' with table at 0x80008000 uses
// $8000 off r0, which is address $ffff8000.
void StatementChecker::checkLoadBase(const StatementView& statement) {
    const OpcodeEntry& entry = OPCODES[statement.entryIndex];
    const OperandList& operands = statement.operands;
    if (!(entry.flags & OPF_LOAD_STORE) || operands.count != 2 ||
        operands.type[2] != OPERAND_NUMBER)
        return;
    const std::string_view address = secondOperandText(statement);
    const std::uint32_t value = operands.value[2];
    if (!namesSymbol(address) || fitsSigned16(value)) return;
    const std::string name(mnemonic(statement.entryIndex));
    const std::string target =
        operands.type[1] == OPERAND_REGISTER ? registerName(operands.value[1]) : "rt";
    warn(CHECK_LOAD_WITHOUT_BASE, statement.position,
         "'" + name + "' has no base register, so it uses the low 16 bits of '" +
             std::string(address) + "' (" + hex(value) + ") off r0, address " +
             hex(signExtend16(value)) + "; write 'la at, " + std::string(address) + "' and '" +
             name + " " + target + ", 0(at)'");
}

// Warns only on 'jalr ra, X' where X is not ra; 'jalr ra, ra' and any other first register pass.
void StatementChecker::checkJalr(const StatementView& statement) {
    const OperandList& operands = statement.operands;
    if (statement.entryIndex != ENTRY_JALR || operands.count != 2 ||
        operands.type[1] != OPERAND_REGISTER || operands.type[2] != OPERAND_REGISTER)
        return;
    if (operands.value[1] != REGISTER_RA || operands.value[2] == REGISTER_RA) return;
    const std::string other = registerName(operands.value[2]);
    warn(CHECK_JALR_ORDER, statement.position,
         "'jalr ra, " + other + "' jumps to ra and puts the return address in " + other +
             ": the jump target comes first; write 'jalr " + other + ", ra'");
}

// A non-emitting statement or an aligned instruction clears misaligned_, so a later misaligned run
// warns again. For pc 0x1002 the padding is 4 - 2 = 2, giving 'dcb 2, 0'.
void StatementChecker::checkAlignment(const StatementView& statement) {
    // Every instruction after the first one off the boundary is off it too.
    const bool off = emitsInstruction(statement.entryIndex) && statement.pc % 4 != 0;
    const bool first = off && !misaligned_;
    misaligned_ = off;
    if (!first) return;
    const std::uint32_t padding = 4 - statement.pc % 4;
    warn(CHECK_MISALIGNED_CODE, statement.position,
         "instruction at " + hex(statement.pc) + " is not on a 4-byte boundary; pad the data "
         "before it with 'dcb " + std::to_string(padding) + ", 0'");
}

void StatementChecker::checkPrecedence(AssemblyState& state, const StatementView& statement) {
    // Returning here skips findPrecedenceProblems entirely when the check is off, since warn would
    // drop its results anyway.
    if (!checks_[CHECK_PRECEDENCE]) return;
    for (const PrecedenceProblem& problem : findPrecedenceProblems(state, statement))
        warn(CHECK_PRECEDENCE, problem.column,
             "'" + problem.text + "' is worked out strictly left to right as " +
                 problem.leftToRight + " = " + describe(problem.leftToRightValue) +
                 ", not as C's precedence would give (" + describe(problem.precedenceValue) +
                 "); write " + problem.leftToRight + " or " + problem.cStyle +
                 " to say which is meant");
}

}  // namespace vortel::lint
