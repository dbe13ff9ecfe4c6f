/*
 * Lints assembly statements and reports each problem as a finding tied to the current source
 * place. checkLine works on the raw text, covering column-0 words and %hi/%lo, while onStatement
 * receives each assembled statement: the extension and delay-slot checks run on every statement,
 * and the range, alignment and operand checks only once it parsed and its address is known. Two
 * kinds of state last from one statement to the next. The delay-slot tracker (previous_,
 * transfer_, slotLabels_) lets a label noted by checkLine be judged by the statement after it.
 * upperHalves_ keeps the value a lui last left in each register, which checkImmediates uses to
 * recognise lui/low-half pairs.
 */
#include "analysis/statement_checks.h"

#include <array>
#include <cstdio>

#include "encoder/extension_registers.h"
#include "encoder/instruction_packer.h"
#include "encoder/opcode_table.h"
#include "encoder/operand_parser.h"
#include "expr/arithmetic.h"
#include "analysis/expression_chain.h"
#include "analysis/precedence.h"
#include "analysis/saved_evaluation.h"
#include "analysis/transfer_rows.h"
#include "symbols/symbol_table.h"

namespace vortel::analysis {

namespace {

// Indexed by register number; registerName spells any number past the last entry as 'r' followed
// by the number.
constexpr std::array<std::string_view, 32> REGISTER_NAMES{
    "r0", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra"};

constexpr std::size_t ENTRY_LUI = entryNamed("lui");
constexpr std::size_t ENTRY_JALR = entryNamed("jalr");
constexpr std::size_t ENTRY_JR = entryNamed("jr");
constexpr std::size_t ENTRY_NOP = entryNamed("nop");
constexpr std::size_t ENTRY_ORG = entryNamed("org");
constexpr std::size_t ENTRY_OBJ = entryNamed("obj");
constexpr std::size_t ENTRY_OBJEND = entryNamed("objend");
constexpr std::size_t ENTRY_LI = entryNamed("li");
constexpr std::size_t ENTRY_LA = entryNamed("la");
constexpr std::size_t ENTRY_MOVE = entryNamed("move");
constexpr std::size_t ENTRY_LI_S = entryNamed("li.s");
constexpr std::size_t ENTRY_ALIGN = entryNamed("align");
constexpr std::size_t ENTRY_VNOP = entryNamed("vnop");
// Fails the build if these entries move in the table, or if the last three do not lie inside it.
static_assert(ENTRY_LUI == 50 && ENTRY_JALR == 92 && ENTRY_JR == 93 && ENTRY_LI == 103 &&
              ENTRY_LA == 104 && ENTRY_MOVE == 105 && ENTRY_LI_S < OPCODES.size() &&
              ENTRY_ALIGN < OPCODES.size() && ENTRY_VNOP < OPCODES.size());
constexpr std::uint32_t REGISTER_AT = 1;
constexpr std::uint32_t REGISTER_RA = 31;

// Directives that neither emit nor move the location counter: they leave a
// delay slot open.
constexpr std::array<std::size_t, 4> SILENT_DIRECTIVES{
    entryNamed("report"), entryNamed("offset"), entryNamed("assert"), entryNamed("watch")};

// Labels kept for one open delay slot; a longer run of them says no more.
constexpr std::size_t MAX_SLOT_LABELS = 8;

// The register form that takes the value once it is in a register.
struct RegisterForm {
    std::string_view immediate;
    std::string_view registerForm;
};
constexpr std::array<RegisterForm, 15> REGISTER_FORMS{{
    {"addi", "add"}, {"addiu", "addu"}, {"daddi", "dadd"}, {"daddiu", "daddu"}, {"slti", "slt"},
    {"sltiu", "sltu"}, {"andi", "and"}, {"ori", "or"}, {"xori", "xor"}, {"teqi", "teq"},
    {"tnei", "tne"}, {"tgei", "tge"}, {"tgeiu", "tgeu"}, {"tlti", "tlt"}, {"tltiu", "tltu"}}};

std::string_view mnemonic(std::size_t entryIndex) {
    const std::string_view name = OPCODES[entryIndex].name;
    // Drops the final character of the table's name to give the mnemonic shown in messages.
    return name.substr(0, name.size() - 1);
}

std::string hex(std::uint32_t value) {
    char text[16];
    // A '$' and lower-case hex: 255 gives "$ff"; sixteen bytes hold the widest, "$ffffffff", and
    // its terminator.
    std::snprintf(text, sizeof text, "$%x", value);
    return text;
}

// The value as a user wrote it: negative numbers as such, with the hex beside.
std::string describe(std::uint32_t value) {
    // For example $ffffffff is shown as "-1 ($ffffffff)".
    const auto asSigned = static_cast<std::int32_t>(value);
    return std::to_string(asSigned) + " (" + hex(value) + ")";
}

std::string registerName(std::uint32_t number) {
    if (number < REGISTER_NAMES.size()) return std::string(REGISTER_NAMES[number]);
    return std::string(1, 'r').append(std::to_string(number));
}

// The register an operand names, or `otherwise`.
std::string operandRegister(const OperandList& operands, int index, const char* otherwise) {
    // Register numbers as the parser stored them; FPU registers are shown as 'f' and the number.
    if (operands.type[index] == OPERAND_REGISTER) return registerName(operands.value[index]);
    if (operands.type[index] == OPERAND_FPU_REGISTER)
        return "f" + std::to_string(operands.value[index]);
    return otherwise;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool isTransfer(std::size_t entryIndex) { return opensDelaySlot(entryIndex); }

bool emitsInstruction(std::size_t entryIndex) {
    const OpcodeEntry& entry = OPCODES[entryIndex];
    // Directives emit no instruction, apart from the four macros li, la, move and li.s, which
    // count as code here.
    return (entry.flags & OPF_DIRECTIVE) == 0 || entryIndex == ENTRY_LI ||
           entryIndex == ENTRY_LA || entryIndex == ENTRY_MOVE || entryIndex == ENTRY_LI_S;
}

bool isSilentDirective(std::size_t entryIndex) {
    for (std::size_t silent : SILENT_DIRECTIVES)
        if (entryIndex == silent) return true;
    return false;
}

// What a statement puts where a delay slot may stand.
enum class SlotUse {
    Open,    // nothing: the slot is still the next statement's
    Code,    // instructions
    Nop,     // a nop, vnop, or align's zero bytes: harmless there
    Data,    // bytes that run as an instruction there
    Elsewhere,  // org, obj, objend: what follows is assembled for another address
};

SlotUse slotUse(const StatementView& statement) {
    const std::size_t index = statement.entryIndex;
    // The order of the tests matters: silent directives first, then nops, then anything emitting
    // code, so the four macros are classed as code and not as directives.
    if (isSilentDirective(index)) return SlotUse::Open;
    if (index == ENTRY_NOP || index == ENTRY_VNOP) return SlotUse::Nop;
    if (emitsInstruction(index)) return SlotUse::Code;
    if (index == ENTRY_ORG || index == ENTRY_OBJ || index == ENTRY_OBJEND)
        return SlotUse::Elsewhere;
    // align writes bytes only when the pc is off the boundary; an operand it cannot read is taken
    // as harmless padding.
    if (index == ENTRY_ALIGN) {
        const OperandList& operands = statement.operands;
        const std::uint32_t boundary = operands.value[1];
        // boundary & (boundary - 1) is zero only for a power of two: 8 & 7 = 0, but 6 & 5 = 4.
        if (statement.parsed != DIAG_OK || operands.count != 1 ||
            operands.type[1] != OPERAND_NUMBER || boundary == 0 ||
            (boundary & (boundary - 1)) != 0)
            return SlotUse::Nop;
        // (0 - pc) & (boundary - 1) is the padding needed: pc $1006 with boundary 4 gives 2 bytes,
        // so Nop; pc $1008 gives 0, nothing is written, and the slot stays open.
        return ((0u - statement.pc) & (boundary - 1)) == 0 ? SlotUse::Open : SlotUse::Nop;
    }
    // Whatever is left writes bytes, which the processor would fetch as an instruction in a delay
    // slot.
    return SlotUse::Data;
}

// The column-0 word of a line that is not a marker, when column-label takes
// it for a statement that was meant: what to say about it.
std::optional<std::string> columnLabelProblem(std::string_view line, std::size_t end,
                                              InstructionSet set) {
    const std::string_view label = line.substr(0, end);
    // A tab is accepted as part of the word; it is reported whether or not a ':' follows, and
    // shown as \t in the message.
    if (label.find('\t') != std::string_view::npos) {
        std::string shown;
        for (char c : label) shown += c == '\t' ? std::string("\\t") : std::string(1, c);
        return "a tab is part of a name, so '" + shown +
               "' is a label and nothing is assembled for it; indent with spaces";
    }
    if (charAt(line, end) == ':') return std::nullopt;
    // Only an exact opcode match warns: "nop" in column 0 does, "nopx" does not, since the opcode
    // must end where the word ends.
    const auto found = lookupOpcode(line, 0, set);
    if (!found || found->end != end) return std::nullopt;
    const std::string name(label);
    return "'" + name + "' in column 0 is a label, not an instruction, and nothing is assembled "
           "for it; indent it with a space, or write '" + name + ":' if a label is meant";
}

// "name equ ...": the column-0 word is given a value, not an address.
bool isAssignment(std::string_view line, std::size_t labelEnd) {
    // checkLine does not note such a word as a label that could stand in a delay slot.
    const std::size_t word = skipDelimiters(line, labelEnd);
    for (std::string_view keyword : {"equ ", "equr ", "equne "})
        if (matchSymbolName(line, word, keyword).matched) return true;
    return false;
}

// "%hi(" or "%lo(" at `position`, in any letter case.
std::optional<std::string_view> halfOperatorAt(std::string_view line, std::size_t position) {
    // The '%', two letters and '(' must be adjacent: "%HI(x)" gives "%hi", while "%hi (x)" gives
    // nothing.
    if (charAt(line, position) != '%' || charAt(line, position + 3) != '(') return std::nullopt;
    const char first = foldLower(charAt(line, position + 1));
    const char second = foldLower(charAt(line, position + 2));
    if (first == 'h' && second == 'i') return "%hi";
    if (first == 'l' && second == 'o') return "%lo";
    return std::nullopt;
}

// Whether a term may start after `previous`, the last character before it
// that is not a blank (0 at the start of the operands); after a term, '%' is
// the remainder operator.
bool termMayStartAfter(char previous) {
    // In "a%lo(b)" the '%' follows the term a and is the remainder; in "4+%lo(b)" it follows '+'
    // and starts a term.
    return previous == 0 || previous == ',' || previous == '(' || previous == '~' ||
           isBinaryOperator(previous);
}

bool fitsSigned16(std::uint32_t value) {
    const auto asSigned = static_cast<std::int32_t>(value);
    return asSigned >= -32768 && asSigned <= 32767;
}

std::uint32_t signExtend16(std::uint32_t value) {
    // Keeps the low 16 bits and copies bit 15 upward: $18000 becomes $ffff8000, and $7fff stays
    // $7fff.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(value & 0xFFFF)));
}

// The operand text after the first comma: the address operand of a load or store.
std::string_view secondOperandText(const StatementView& statement) {
    // The search starts at the operands, so this is their first comma; with only one operand the
    // result is empty.
    const std::size_t comma = statement.line.find(',', statement.position);
    if (comma == std::string_view::npos) return {};
    return trimmed(statement.line.substr(comma + 1));
}

// Whether the text names a symbol rather than only spelling numbers.
bool namesSymbol(std::string_view text) {
    constexpr std::string_view SEPARATORS = " ,+-/%*|&!^<>@)(~";
    bool atStart = true;
    for (char c : text) {
        if (SEPARATORS.find(c) != std::string_view::npos) {
            atStart = true;
            continue;
        }
        // A word starting with a digit, '$', '%' or '#' counts as a number: "$8000+4" names
        // nothing, while "table+4" names table.
        if (atStart && !(c >= '0' && c <= '9') && c != '$' && c != '%' && c != '#') return true;
        atStart = false;
    }
    return false;
}

bool isZeroExtended(std::size_t entryIndex) {
    const std::string_view name = mnemonic(entryIndex);
    // These use their 16 bits without sign extension, so their range and advice differ from the
    // other immediates.
    return name == "andi" || name == "ori" || name == "xori" || entryIndex == ENTRY_LUI;
}

std::string immediateAdvice(std::size_t entryIndex, std::uint32_t value) {
    const std::string_view name = mnemonic(entryIndex);
    // For $12345678 the advice names $1234, the upper half.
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
            // Zero-extended forms are also offered the masked low half: ori with $12345 is told to
            // write $2345.
            if (isZeroExtended(entryIndex))
                advice = "write " + hex(value & 0xFFFF) + " if the low 16 bits are meant, or " +
                         advice;
            return advice;
        }
    return "write a value that fits the field";
}

// low and high are 32-bit patterns; a signed field compares them as int32, so -32768 is stored as
// $ffff8000.
struct FieldRule {
    const char* field;
    std::uint32_t low;   // as signed 32-bit values
    std::uint32_t high;
    bool signedField;
};

std::optional<FieldRule> fieldRule(std::size_t entryIndex, OperandKind kind) {
    // Immediates of pc-relative entries get no rule here, and kinds not listed below get none
    // either.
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
    if (kind == KIND_TRAP_CODE) return FieldRule{"10-bit trap code", 0, 0x3FF, false};
    return std::nullopt;
}

bool fits(const FieldRule& rule, std::uint32_t value) {
    if (rule.signedField) {
        const auto v = static_cast<std::int32_t>(value);
        return v >= static_cast<std::int32_t>(rule.low) && v <= static_cast<std::int32_t>(rule.high);
    }
    return value >= rule.low && value <= rule.high;
}

// Gives "-32768..32767" for a signed field and "0..31" for a shift amount.
std::string rangeText(const FieldRule& rule) {
    if (rule.signedField)
        return std::to_string(static_cast<std::int32_t>(rule.low)) + ".." +
               std::to_string(static_cast<std::int32_t>(rule.high));
    return std::to_string(rule.low) + ".." + std::to_string(rule.high);
}

// The register that a sign-extended immediate is added to: the base of a
// load, store or cache operation, the source of an add.
std::optional<std::uint32_t> addedRegister(std::size_t entryIndex, const OperandList& operands) {
    const OpcodeEntry& entry = OPCODES[entryIndex];
    // For base-addressed entries the third kind is the base, which the parser puts in slot 3 when
    // written as offset(base).
    if (entry.operandKinds[2] == KIND_BASE) {
        if (operands.type[3] != OPERAND_INDIRECT) return std::nullopt;
        return operands.value[3];
    }
    const std::string_view name = mnemonic(entryIndex);
    if ((name == "addi" || name == "addiu" || name == "daddi" || name == "daddiu") &&
        operands.type[2] == OPERAND_REGISTER)
        return operands.value[2];
    return std::nullopt;
}

// An operand written as "X&$FFFF": the low half of X.
struct MaskedLowHalf {
    std::uint32_t whole = 0;  // X
    std::string wholeText;
};

std::optional<MaskedLowHalf> maskedLowHalf(AssemblyState& state, std::string_view line,
                                           std::size_t start) {
    // The evaluation runs inside SavedEvaluation so that the results and counts the pass left in
    // the state are restored afterwards.
    const SavedEvaluation saved(state);
    std::size_t position = start;
    const auto chain = readExpressionChain(state, line, position);
    // The chain must end in '&' with a last term of $FFFF; everything before that term, worked out
    // left to right, is X.
    if (!chain || chain->operators.empty() || chain->operators.back() != '&' ||
        chain->terms.back().value != 0xFFFF)
        return std::nullopt;
    const auto whole = leftToRightValue(*chain, chain->terms.size() - 1);
    if (!whole) return std::nullopt;
    // wholeText is the trimmed text from the chain's start up to that '&': "label+4&$FFFF" gives
    // "label+4".
    const std::size_t ampersand = line.rfind('&', chain->terms.back().start);
    return MaskedLowHalf{*whole,
                         std::string(trimmed(line.substr(chain->start, ampersand - chain->start)))};
}

// The moves between the scalar unit and the vector unit: a general register
// first, then an element of a vector register or a control register.
bool isCop2Move(const OpcodeEntry& entry) {
    return (entry.flags & OPF_RSP) != 0 && entry.operandKinds[0] == KIND_RT &&
           (entry.operandKinds[1] == KIND_VS_BYTE || entry.operandKinds[1] == KIND_VCR);
}

// The name that the operand at `start` consists of, or nothing when it holds more.
std::string_view operandName(std::string_view line, std::size_t start) {
    std::size_t end = start;
    // Stops at the first character that is not a symbol character, or at ',', '(' or ')'.
    while (isSymbolChar(charAt(line, end)) && line[end] != ',' && line[end] != '(' &&
           line[end] != ')')
        ++end;
    std::size_t after = end;
    while (charAt(line, after) == ' ') ++after;
    // Only blanks may follow before a comma or the end of the line: "v0," gives "v0", but "v0+1"
    // gives nothing.
    if (charAt(line, after) != ',' && after < line.size()) return {};
    return line.substr(start, end - start);
}

}  // namespace

void StatementChecker::warn(Check check, std::size_t column, std::string text) {
    // A disabled check, or a call made with no current place, reports nothing.
    if (!checks_[check] || place_ == nullptr) return;
    Finding finding;
    finding.file = place_->file;
    finding.line = place_->line;
    // Inside an expansion the column is 0; otherwise columns count from 1.
    finding.column = place_->inExpansion ? 0 : static_cast<std::uint32_t>(column + 1);
    finding.text = std::move(text);
    finding.check = std::string(CHECK_NAMES[check]);
    findings_.add(std::move(finding));
}

// Reports at another place, such as the earlier line of a label, then restores the current place
// even when warn reports nothing.
void StatementChecker::warnAt(const SourcePlace& place, Check check, std::size_t column,
                              std::string text) {
    const SourcePlace* const current = place_;
    place_ = &place;
    warn(check, column, std::move(text));
    place_ = current;
}

void StatementChecker::checkLine(std::string_view line, InstructionSet set) {
    // position ends just past the column-0 word, or stays 0 when there is none, and the %hi/%lo
    // scan starts from there.
    std::size_t position = 0;
    if (isSymbolChar(charAt(line, 0))) {
        while (isSymbolChar(charAt(line, position))) ++position;
        const auto problem = columnLabelProblem(line, position, set);
        if (problem) warn(CHECK_COLUMN_LABEL, 0, *problem);
        // A statement meant in column 0 is column-label's to report.
        if (!problem && !isAssignment(line, position)) noteLabel(line, position);
    }
    checkHalfOperators(line, position);
}

void StatementChecker::noteLabel(std::string_view line, std::size_t end) {
    // Only labels that follow a transfer can label its delay slot; once eight are held, later ones
    // are dropped.
    if (previous_ != Previous::Transfer || place_ == nullptr ||
        slotLabels_.size() == MAX_SLOT_LABELS)
        return;
    slotLabels_.push_back({std::string(line.substr(0, end)), *place_});
}

void StatementChecker::checkHalfOperators(std::string_view line, std::size_t position) {
    if (!checks_[CHECK_EXTENSION]) return;
    // Past the statement's word, which holds no term.
    while (position < line.size() && !isSymbolChar(line[position])) ++position;
    while (isSymbolChar(charAt(line, position))) ++position;
    char previous = 0;
    for (; position < line.size(); ++position) {
        const char c = line[position];
        // Quoted text is skipped whole, and a quote with no closing partner ends the scan;
        // previous keeps the last character that is not a blank.
        if (c == '"' || c == '\'') {
            const std::size_t close = line.find(c, position + 1);
            if (close == std::string_view::npos) return;
            position = close;
            previous = c;
            continue;
        }
        if (c == ' ') continue;
        if (const auto half = halfOperatorAt(line, position); half && termMayStartAfter(previous))
            warn(CHECK_EXTENSION, position, std::string(*half) + " is beyond the base language");
        previous = c;
    }
}

void StatementChecker::onStatement(AssemblyState& state, const StatementView& statement) {
    // The delay-slot and upper-half tracking run for every statement, so their state follows the
    // listing even where the other checks are skipped.
    checkExtension(statement);
    checkDelaySlot(statement);
    // The final pass knows every operand and address; earlier ones may not yet.
    if (statement.parsed == DIAG_OK && state.pcKnown) {
        checkAlignment(statement);
        checkImmediates(state, statement);
        checkLi(statement);
        checkLoadBase(statement);
        checkJalr(statement);
        checkPrecedence(state, statement);
        checkRegisterKind(statement);
    }
    trackUpperHalves(statement);
}

void StatementChecker::checkExtension(const StatementView& statement) {
    if ((OPCODES[statement.entryIndex].flags & OPF_EXTENSION) == 0) return;
    // Appended rather than added to a literal, which GCC 12's -Wrestrict misreads at -O3.
    std::string text = "'";
    text.append(mnemonic(statement.entryIndex)).append("' is beyond the base language");
    warn(CHECK_EXTENSION, statement.position, text);
}

void StatementChecker::checkImmediates(AssemblyState& state, const StatementView& statement) {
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
    // A load or store written with one number where offset(base) would stand.
    const bool withoutBase = (entry.flags & OPF_LOAD_STORE) && operands.count == 2 &&
                             operands.type[2] == OPERAND_NUMBER;
    // An address named without a base is load-without-base's to report.
    if (withoutBase && namesSymbol(secondOperandText(statement))) return;
    // With the destination left out, the operands as written start one slot later.
    const bool destinationOmitted =
        (entry.flags & OPF_OMIT_DEST) && operands.count + 1 == entry.operandCount;
    applyShortForms(entry, operands);
    // Operand slot i is matched with operand kind i - 1; only numbers are range-checked.
    for (int i = 1; i <= operands.count && i <= 3; ++i) {
        if (operands.type[i] != OPERAND_NUMBER) continue;
        const auto rule = fieldRule(statement.entryIndex, entry.operandKinds[i - 1]);
        if (!rule || fits(*rule, operands.value[i])) continue;
        const std::uint32_t value = operands.value[i];
        // kept is what the field retains: an unsigned field masks with high, so shift amount 40
        // keeps 40 & 31 = 8; a signed field keeps the low 16 bits sign-extended, so $9000 becomes
        // $ffff9000.
        const std::uint32_t mask = rule->high | (rule->signedField ? 0xFFFF : 0);
        std::uint32_t kept = value & mask;
        if (rule->signedField) kept = signExtend16(value);
        std::string advice = immediateAdvice(statement.entryIndex, value);
        // A shift amount of 32 to 63 on a mnemonic starting with 'd' suggests its '32' form with
        // the amount less 32: 40 suggests 8.
        if (entry.operandKinds[i - 1] == KIND_SA && mnemonic(statement.entryIndex)[0] == 'd' &&
            value >= 32 && value < 64)
            advice = "use '" + std::string(mnemonic(statement.entryIndex)) + "32' with " +
                     std::to_string(value - 32);
        else if (entry.operandKinds[i - 1] != KIND_IMM)
            advice = "write a value in range";
        // "lui r, U" and then "X&$FFFF" added to r: the low half of a pair,
        // which the sign extension serves when U is X's upper half carried.
        const auto added = addedRegister(statement.entryIndex, operands);
        // Only $8000..$FFFF needs the upper half carried; a correct pair stays silent. lui
        // at,$1235 then an add of X&$FFFF with X = $12348000: $12350000 + $ffff8000 = $12348000 =
        // X.
        if (rule->signedField && value >= 0x8000 && value <= 0xFFFF && added && *added != 0 &&
            upperHalves_[*added]) {
            // With the destination omitted, slot i from the second on is the written operand i -
            // 1.
            const auto slot = operandStart(statement.line, statement.position,
                                           destinationOmitted && i >= 2 ? i - 1 : i);
            if (const auto low = slot ? maskedLowHalf(state, statement.line, *slot) : std::nullopt) {
                const std::uint32_t pair = *upperHalves_[*added] + signExtend16(value);
                if (pair == low->whole) continue;
                advice = "with the 'lui' before it that gives " + hex(pair) + ", not " +
                         low->wholeText + " (" + hex(low->whole) + "); load the upper half as (" +
                         low->wholeText + "+$8000)>16 or %hi(" + low->wholeText + ")";
            }
        }
        warn(CHECK_TRUNCATED_IMMEDIATE, statement.position,
             "value " + describe(value) + " does not fit the " + rule->field + " of '" +
                 std::string(mnemonic(statement.entryIndex)) + "' (" + rangeText(*rule) +
                 ") and becomes " + describe(kept) + "; " + advice);
    }
}

void StatementChecker::checkLi(const StatementView& statement) {
    const OperandList& operands = statement.operands;
    // Only 'li' with two operands whose value is a plain number is checked.
    if (statement.entryIndex != ENTRY_LI || operands.count != 2 ||
        operands.type[2] != OPERAND_NUMBER)
        return;
    const std::uint32_t value = operands.value[2];
    const auto asSigned = static_cast<std::int32_t>(value);
    // li accepts -32768 to 65535; 70000 ($11170) warns and is shown becoming 4464 ($1170).
    if (asSigned >= -32768 && asSigned <= 65535) return;
    const std::string target = operands.type[1] == OPERAND_REGISTER
                                   ? registerName(operands.value[1])
                                   : std::string("the register");
    warn(CHECK_LI_RANGE, statement.position,
         "'li' loads 16 bits: " + describe(value) + " becomes " + describe(signExtend16(value)) +
             "; write 'la " + target + ", " + hex(value) + "' for a 32-bit value");
}

void StatementChecker::checkDelaySlot(const StatementView& statement) {
    const std::size_t index = statement.entryIndex;
    const SlotUse use = slotUse(statement);
    // An Open statement leaves the tracker untouched, so the slot passes on to the next statement.
    if (use == SlotUse::Open) return;
    if (previous_ == Previous::Transfer) {
        const std::string name(mnemonic(index));
        // la and li.s get their own message; any other transfer in the slot gets the second one.
        if (index == ENTRY_LA || index == ENTRY_LI_S)
            warn(CHECK_DELAY_SLOT, statement.position,
                 "'" + name + "' is " + (index == ENTRY_LA ? "two" : "three") +
                     " instructions, so only its 'lui' runs in the delay slot of the branch or "
                     "jump before it; move the '" + name + "' before the branch");
        else if (isTransfer(index))
            warn(CHECK_DELAY_SLOT, statement.position,
                 "'" + name + "' stands in the delay slot of the branch or jump before it; put "
                 "a 'nop' (or another instruction) between them");
        // Labels gathered before the slot are reported only when code or data runs there; a nop,
        // padding or org-like directive reports none.
        if (use == SlotUse::Code || use == SlotUse::Data) {
            const std::string runs =
                use == SlotUse::Code ? "its '" + name + "' runs after the '" + transfer_ + "' too"
                                     : "its data runs as an instruction after the '" + transfer_ +
                                           "'";
            for (const SlotLabel& label : slotLabels_)
                warnAt(label.place, CHECK_DELAY_SLOT_LABEL, 0,
                       "'" + label.name + "' labels the delay slot of the '" + transfer_ +
                           "' before it, so " + runs + "; put a 'nop' after the '" + transfer_ +
                           "'");
        }
    }
    // Whatever this statement was, the gathered labels are spent and the tracker restarts from it.
    slotLabels_.clear();
    previous_ = isTransfer(index) ? Previous::Transfer : Previous::Other;
    if (previous_ == Previous::Transfer) transfer_ = mnemonic(index);
}

void StatementChecker::checkLoadBase(const StatementView& statement) {
    const OpcodeEntry& entry = OPCODES[statement.entryIndex];
    const OperandList& operands = statement.operands;
    if (!(entry.flags & OPF_LOAD_STORE) || operands.count != 2 ||
        operands.type[2] != OPERAND_NUMBER)
        return;
    const std::string_view address = secondOperandText(statement);
    const std::uint32_t value = operands.value[2];
    const std::string name(mnemonic(statement.entryIndex));
    const std::string target = operandRegister(operands, 1, "rt");
    // %lo(X) is the low half of a pair: the 'lui' of %hi(X) is the base it needs.
    if (halfOperatorAt(address, 0) == "%lo" && address.back() == ')') {
        const std::string inner(address.substr(4, address.size() - 5));
        warn(CHECK_LOAD_WITHOUT_BASE, statement.position,
             "'" + name + "' has no base register, so it uses '" + std::string(address) + "' (" +
                 hex(value) + ") off r0; write 'lui at, %hi(" + inner + ")' and '" + name + " " +
                 target + ", " + std::string(address) + "(at)'");
        return;
    }
    // Otherwise only a symbolic address that does not fit a signed 16 bits warns; plain numbers
    // are taken as meant.
    if (!namesSymbol(address) || fitsSigned16(value)) return;
    warn(CHECK_LOAD_WITHOUT_BASE, statement.position,
         "'" + name + "' has no base register, so it uses the low 16 bits of '" +
             std::string(address) + "' (" + hex(value) + ") off r0, address " +
             hex(signExtend16(value)) + "; write 'la at, " + std::string(address) + "' and '" +
             name + " " + target + ", 0(at)'");
}

void StatementChecker::checkJalr(const StatementView& statement) {
    const OperandList& operands = statement.operands;
    if (statement.entryIndex != ENTRY_JALR || operands.count != 2 ||
        operands.type[1] != OPERAND_REGISTER || operands.type[2] != OPERAND_REGISTER)
        return;
    // Warns only for 'jalr ra, rX' where rX is not ra.
    if (operands.value[1] != REGISTER_RA || operands.value[2] == REGISTER_RA) return;
    const std::string other = registerName(operands.value[2]);
    warn(CHECK_JALR_ORDER, statement.position,
         "'jalr ra, " + other + "' jumps to ra and puts the return address in " + other +
             ": the jump target comes first; write 'jalr " + other + ", ra'");
}

void StatementChecker::checkAlignment(const StatementView& statement) {
    // Every instruction after the first one off the boundary is off it too.
    const bool off = emitsInstruction(statement.entryIndex) && statement.pc % 4 != 0;
    // misaligned_ records whether the previous statement was off, so a run of misplaced
    // instructions warns once, at its first; any statement in between that emits no instruction
    // ends the run.
    const bool first = off && !misaligned_;
    misaligned_ = off;
    if (!first) return;
    // The bytes up to the next boundary: pc $1002 gives 2.
    const std::uint32_t padding = 4 - statement.pc % 4;
    warn(CHECK_MISALIGNED_CODE, statement.position,
         "instruction at " + hex(statement.pc) + " is not on a 4-byte boundary; pad the data "
         "before it with 'dcb " + std::to_string(padding) + ", 0'");
}

void StatementChecker::checkPrecedence(AssemblyState& state, const StatementView& statement) {
    if (!checks_[CHECK_PRECEDENCE]) return;
    for (const PrecedenceProblem& problem : findPrecedenceProblems(state, statement))
        warn(CHECK_PRECEDENCE, problem.column,
             "'" + problem.text + "' is worked out strictly left to right as " +
                 problem.leftToRight + " = " + describe(problem.leftToRightValue) +
                 ", not as C's precedence would give (" + describe(problem.precedenceValue) +
                 "); write " + problem.leftToRight + " or " + problem.cStyle +
                 " to say which is meant");
}

void StatementChecker::checkRegisterKind(const StatementView& statement) {
    // In scalar code and as a base, v0 and v1 can only be the general
    // registers; beside a vector register they read as one of its kind.
    const OpcodeEntry& entry = OPCODES[statement.entryIndex];
    const OperandList& operands = statement.operands;
    // Only a general register below 32 in the first operand is checked, and only when the name as
    // written also reads as a vector register.
    if (!isCop2Move(entry) || operands.count < 1 || operands.type[1] != OPERAND_REGISTER ||
        operands.value[1] >= 32)
        return;
    const auto start = operandStart(statement.line, statement.position, 1);
    if (!start) return;
    const std::string_view written = operandName(statement.line, *start);
    // For example 'v1', parsed as general register 3, would also read as vector register 1.
    const auto vector = vectorRegisterNumber(written);
    if (!vector) return;
    const std::string name(mnemonic(statement.entryIndex));
    const std::string number = "r" + std::to_string(operands.value[1]);
    std::string text = "'" + std::string(written) + "' is the general register " +
                       registerName(operands.value[1]) + " (" + number +
                       ") here, not the vector register v" + std::to_string(*vector) +
                       ": the first operand of '" + name +
                       "' is always a general register; write " + number +
                       " if the general register is meant";
    // Byte-element moves also get advice about vmov.
    if (entry.operandKinds[1] == KIND_VS_BYTE)
        text += ", and 'vmov' to copy between vector registers";
    warn(CHECK_REGISTER_KIND, *start, std::move(text));
}

void StatementChecker::trackUpperHalves(const StatementView& statement) {
    const std::size_t index = statement.entryIndex;
    const OperandList& operands = statement.operands;
    // A statement that failed to parse may have written any register, so every remembered half is
    // forgotten.
    if (statement.parsed != DIAG_OK) {
        upperHalves_.fill(std::nullopt);
        return;
    }
    // Directives other than the four macros write no register.
    if (!emitsInstruction(index)) return;
    // The links of jal, bal and the like, and jalr's second register.
    if (isTransfer(index)) {
        upperHalves_[REGISTER_RA].reset();
        if (index == ENTRY_JALR && operands.type[2] == OPERAND_REGISTER && operands.value[2] < 32)
            upperHalves_[operands.value[2]].reset();
        return;
    }
    // li.s goes through at.
    if (index == ENTRY_LI_S) upperHalves_[REGISTER_AT].reset();
    // Whatever names a register first may write it; forgetting the half of
    // a store's register only leaves a pair unrecognised.
    if (operands.count < 1 || operands.type[1] != OPERAND_REGISTER || operands.value[1] >= 32)
        return;
    // Only lui with a number remembers a half: 'lui at, $1234' stores $12340000 for register 1,
    // and any other write naming that register first forgets it.
    std::optional<std::uint32_t>& upper = upperHalves_[operands.value[1]];
    upper.reset();
    if (index == ENTRY_LUI && operands.count == 2 && operands.type[2] == OPERAND_NUMBER)
        upper = (operands.value[2] & 0xFFFF) << 16;
}

}  // namespace vortel::analysis
