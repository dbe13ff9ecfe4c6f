/*
 * Turns opcode table rows and directive words into the operand forms shown to the user, and
 * resolves register names for operand slots. A row's operand kinds are first merged into written
 * slots, where an offset and the bracketed base after it share one slot; the slots then become
 * placeholder text, and row flags add shorter alternate forms. Directives and assignments take
 * their forms and summaries from a fixed table, found by case-folded word. Register names come
 * from the symbol table's built-ins, read once into static lists, while FPU and vector slots first
 * try their own numbered names.
 */
#include "lsp/features/instruction_forms.h"

#include <array>
#include <unordered_map>

#include "encoder/extension_registers.h"
#include "encoder/opcode_table.h"
#include "symbols/symbol_table.h"

namespace vortel::lsp {

namespace {

// Indexed by OperandKind: what a form writes for a slot of that kind.
constexpr std::array<std::string_view, KIND_COUNT> PLACEHOLDERS{
    "",          // KIND_NONE
    "rd",        // KIND_RD
    "rt",        // KIND_RT
    "rs",        // KIND_RS
    "base",      // KIND_BASE
    "c0reg",     // KIND_C0REG
    "sa",        // KIND_SA
    "op",        // KIND_OP
    "immediate", // KIND_IMM
    "code",      // KIND_CODE
    "target",    // KIND_TARGET
    "fd",        // KIND_FD
    "fs",        // KIND_FS
    "ft",        // KIND_FT
    "fcr",       // KIND_FCR
    "code",      // KIND_TRAP_CODE
    "float",     // KIND_FLOAT
    "vd",        // KIND_VD
    "vs",        // KIND_VS
    "vt[e]",     // KIND_VT
    "vd[lane]",  // KIND_VD_LANE
    "vt[lane]",  // KIND_VT_LANE
    "vt[e]",     // KIND_VT_BYTE
    "vs[e]",     // KIND_VS_BYTE
    "vcr",       // KIND_VCR
    "c0reg",     // KIND_RSP_C0REG
    "offset",    // KIND_VOFFSET_1
    "offset",    // KIND_VOFFSET_2
    "offset",    // KIND_VOFFSET_4
    "offset",    // KIND_VOFFSET_8
    "offset",    // KIND_VOFFSET_16
};

struct DirectiveInfo {
    std::string_view word;
    std::string_view operands;  // ", " between slots
    // One sentence shown under the forms in hovers.
    std::string_view summary;
};

// Looked up by lower-case word with a linear scan; the operand text is split on ", ", so the db
// entry becomes the two slots value or "string" and "...".
constexpr std::array<DirectiveInfo, 26> DIRECTIVES{{
    {"db", "value or \"string\", ...", "Writes each value as 1 byte, each string as its characters."},
    {"dh", "value, ...", "Writes each value as 2 bytes, most significant first."},
    {"dw", "value, ...", "Writes each value as 4 bytes, most significant first."},
    {"dcb", "count, value", "Writes the value as 1 byte, count times."},
    {"dch", "count, value", "Writes the value as 2 bytes, count times."},
    {"dcw", "count, value", "Writes the value as 4 bytes, count times."},
    {"incbin", "\"file\"", "Writes the whole file, unchanged."},
    {"org", "address", "Sets the location counter: the address of the code that follows."},
    {"li", "rt, value", "Loads a value into a register (one or two instructions)."},
    {"la", "rt, address", "Loads an address into a register (lui and ori)."},
    {"move", "rd, rs", "Copies a register."},
    {"obj", "address", "Assembles what follows for another address, until objend."},
    {"objend", "", "Ends an obj block: the location counter goes on from before it."},
    {"report", "", "Prints the location counter."},
    {"offset", "", "Prints the number of bytes written so far."},
    {"assert", "address", "Stops the assembly unless the location counter equals the address."},
    {"watch", "address", "Warns at every later statement that starts at the address."},
    {"align", "N", "Writes zero bytes up to the next multiple of N of the location counter."},
    {"float", "value, ...", "Writes each value as an IEEE single, 4 bytes."},
    {"double", "value, ...", "Writes each value as an IEEE double, 8 bytes."},
    {"li.s", "fd, value", "Loads a single-precision constant into an FPU register."},
    {"rsp", "", "Switches to the RSP's instruction set."},
    {"cpu", "", "Switches back to the CPU's instruction set."},
    {"equ", "value", "Gives the label of the line a constant value (exported)."},
    {"equne", "value", "Gives the label of the line a constant value, left out of header files."},
    {"equr", "register", "Gives a register a second name: the label of the line."},
}};

// The directives whose line label is the name they define.
constexpr std::array<std::string_view, 3> ASSIGNMENTS{"equ", "equne", "equr"};

std::string folded(std::string_view text) {
    std::string out(text);
    // The table words are lower case, so input is folded before comparing.
    for (char& c : out) c = foldLower(c);
    return out;
}

const DirectiveInfo* directiveInfo(std::string_view word) {
    const std::string name = folded(word);
    for (const DirectiveInfo& info : DIRECTIVES)
        if (info.word == name) return &info;
    return nullptr;
}

// "count, value" gives the operands count and value; an empty string gives a form with no
// operands, shown as the word alone.
OperandForm splitOperands(std::string_view operands) {
    OperandForm form;
    while (!operands.empty()) {
        const std::size_t comma = operands.find(", ");
        form.operands.emplace_back(operands.substr(0, comma));
        // Without a further separator the rest is the last operand.
        if (comma == std::string_view::npos) break;
        operands.remove_prefix(comma + 2);
    }
    return form;
}

bool isOffsetKind(OperandKind kind) {
    // Kinds that may stand before a bracketed base; this relies on the vector offset kinds lying
    // together from KIND_VOFFSET_1 to KIND_VOFFSET_16.
    return kind == KIND_IMM || (kind >= KIND_VOFFSET_1 && kind <= KIND_VOFFSET_16);
}

// The row's operands as they are written between commas: an offset and the
// base in brackets after it share one slot.
struct WrittenSlot {
    OperandKind kind = KIND_NONE;
    // KIND_BASE when a base in brackets follows an offset, else KIND_NONE.
    OperandKind inParentheses = KIND_NONE;
};

std::vector<WrittenSlot> writtenSlots(const OpcodeEntry& entry) {
    std::vector<WrittenSlot> slots;
    // At most MAX_OPERAND_FIELDS kinds are read, whatever operandCount says.
    const std::size_t count = std::min<std::size_t>(entry.operandCount, MAX_OPERAND_FIELDS);
    for (std::size_t i = 0; i < count; ++i) {
        const OperandKind kind = entry.operandKinds[i];
        // Kinds rt, immediate, base become two slots, rt and immediate with base, written "rt,
        // offset(base)"; a base that comes first or after any other kind keeps its own slot.
        if (kind == KIND_BASE && !slots.empty() && isOffsetKind(slots.back().kind))
            slots.back().inParentheses = KIND_BASE;
        else
            slots.push_back({kind, KIND_NONE});
    }
    return slots;
}

std::string slotText(const OpcodeEntry& entry, const WrittenSlot& slot) {
    // PLACEHOLDERS is indexed by kind, so kinds must be below KIND_COUNT.
    std::string text(PLACEHOLDERS[slot.kind]);
    if (slot.inParentheses != KIND_NONE) {
        text = "offset(";
        text.append(PLACEHOLDERS[slot.inParentheses]).append(")");
    } else if (slot.kind == KIND_IMM && (entry.flags & OPF_PC_RELATIVE) != 0) {
        // The immediate of a PC-relative row is shown as a label.
        text = "label";
    }
    return text;
}

OperandForm formOf(const OpcodeEntry& entry, const std::vector<WrittenSlot>& slots) {
    OperandForm form;
    for (const WrittenSlot& slot : slots) form.operands.push_back(slotText(entry, slot));
    return form;
}

}  // namespace

// The word, a blank, then operands joined by ", ": "dcb" with count and value reads "dcb count,
// value"; no operands leaves the word alone.
std::string formText(std::string_view word, const OperandForm& form) {
    std::string text(word);
    for (std::size_t i = 0; i < form.operands.size(); ++i)
        text.append(i == 0 ? " " : ", ").append(form.operands[i]);
    return text;
}

std::string_view rowWord(std::size_t row) {
    const std::string_view name = OPCODES[row].name;
    // The table stores one character after each name; the substring drops it.
    return name.substr(0, name.size() - 1);
}

bool isDirectiveRow(std::size_t row) { return (OPCODES[row].flags & OPF_DIRECTIVE) != 0; }

std::vector<OperandForm> operandForms(std::size_t row) {
    // A row beyond the table gives no forms.
    if (row >= OPCODES.size()) return {};
    const OpcodeEntry& entry = OPCODES[row];
    if (isDirectiveRow(row)) {
        const DirectiveInfo* info = directiveInfo(rowWord(row));
        // Directives get a single form; one missing from the table gets an empty form, shown as
        // the word alone.
        return {info != nullptr ? splitOperands(info->operands) : OperandForm{}};
    }
    const std::vector<WrittenSlot> slots = writtenSlots(entry);
    std::vector<OperandForm> forms{formOf(entry, slots)};
    // The second slot may be left out: slots rd, rs, rt add the form "rd, rt".
    if ((entry.flags & OPF_OMIT_DEST) != 0 && slots.size() >= 2) {
        std::vector<WrittenSlot> shorter = slots;
        shorter.erase(shorter.begin() + 1);
        forms.push_back(formOf(entry, shorter));
    }
    // Loads and stores also take their first operand with only a bracketed base, or with a bare
    // address.
    if ((entry.flags & OPF_LOAD_STORE) != 0 && !slots.empty()) {
        const std::string first = slotText(entry, slots[0]);
        forms.push_back({{first, "(base)"}});
        forms.push_back({{first, "address"}});
    }
    // The last operand may be left out.
    if ((entry.flags & OPF_OPTIONAL_LAST) != 0 && !slots.empty()) {
        std::vector<WrittenSlot> shorter(slots.begin(), slots.end() - 1);
        forms.push_back(formOf(entry, shorter));
    }
    // The word may also stand with no operands at all.
    if ((entry.flags & OPF_OPTIONAL_OPERAND) != 0) forms.push_back({});
    return forms;
}

std::string_view directiveSummary(std::string_view word) {
    const DirectiveInfo* info = directiveInfo(word);
    // Words outside the directive table give an empty view, which callers treat as no summary.
    return info != nullptr ? info->summary : std::string_view();
}

bool isAssignmentWord(std::string_view word) {
    // Compared case-insensitively against equ, equne and equr.
    const std::string name = folded(word);
    for (std::string_view assignment : ASSIGNMENTS)
        if (assignment == name) return true;
    return false;
}

std::vector<std::string_view> assignmentWords() {
    return {ASSIGNMENTS.begin(), ASSIGNMENTS.end()};
}

OperandForm assignmentForm(std::string_view word) {
    const DirectiveInfo* info = directiveInfo(word);
    return info != nullptr ? splitOperands(info->operands) : OperandForm{};
}

std::optional<RowMatch> rowOfWord(std::string_view word, InstructionSet set) {
    if (word.empty()) return std::nullopt;
    // The lookup reads a whole run of name characters: a word with a blank
    // or colon inside is none.
    for (char c : word)
        if (!isSymbolChar(c)) return std::nullopt;
    // Reading starts at offset 0 in the given set; a match that ends before the word does, as when
    // only a prefix names a row, counts as none.
    const auto match = lookupOpcode(word, 0, set);
    if (!match || match->end != word.size()) return std::nullopt;
    return RowMatch{match->index, match->notOnRsp};
}

std::vector<std::size_t> rowsOfSet(InstructionSet set) {
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < OPCODES.size(); ++row) {
        const bool rspRow = (OPCODES[row].flags & OPF_RSP) != 0;
        // For the CPU only rows without the RSP flag are kept; for the RSP only rows the RSP
        // accepts.
        if (set == InstructionSet::Cpu ? rspRow : !acceptedOnRsp(row)) continue;
        // The first row of a name is the one the lookup finds.
        const auto match = rowOfWord(rowWord(row), set);
        if (match && match->row == row) rows.push_back(row);
    }
    return rows;
}

// written is the number of operands on the line, index the operand asked about, and inParentheses
// whether the cursor is inside its brackets.
OperandKind slotKind(std::size_t row, std::size_t written, std::size_t index, bool inParentheses) {
    if (row >= OPCODES.size()) return KIND_NONE;
    const OpcodeEntry& entry = OPCODES[row];
    std::vector<WrittenSlot> slots = writtenSlots(entry);
    // When the line has exactly one operand fewer than the full form and the row allows dropping
    // the second slot, the slots shift: with rd, rs, rt and two written, index 1 is rt.
    if ((entry.flags & OPF_OMIT_DEST) != 0 && slots.size() >= 2 && written + 1 == slots.size())
        slots.erase(slots.begin() + 1);
    if (slots.empty()) return KIND_NONE;
    if (index >= slots.size()) {
        // Lists repeat their kind.
        if ((entry.flags & OPF_VARIABLE_COUNT) == 0) return KIND_NONE;
        // In "dw a, b, c" every index past the last slot reads as the last slot's kind.
        index = slots.size() - 1;
    }
    const WrittenSlot& slot = slots[index];
    // In "rt, offset(base)" the brackets of the second slot hold the base kind.
    if (inParentheses && slot.inParentheses != KIND_NONE) return slot.inParentheses;
    // "rt, (base)": the short form's brackets stand where the offset would.
    if (inParentheses && (entry.flags & OPF_LOAD_STORE) != 0 && index == 1) return KIND_BASE;
    return slot.kind;
}

std::optional<RegisterName> registerInSlot(std::string_view name, OperandKind kind) {
    if (kind < KIND_COUNT) {
        // FPU and vector slots accept only their own register names and never fall back to the
        // general names; control and RSP COP0 slots fall back when the name is not theirs.
        switch (OPERAND_KINDS[kind].reading) {
            case READ_FPU_REGISTER:
                if (const auto n = fpuRegisterNumber(name)) return RegisterName{RegisterFile::Fpu, *n};
                return std::nullopt;  // only f0 to f31 are read there
            case READ_VECTOR:
            case READ_VECTOR_LANE:
            case READ_VECTOR_BYTE:
                if (const auto n = vectorRegisterNumber(name))
                    return RegisterName{RegisterFile::Vector, *n};
                return std::nullopt;
            case READ_FPU_CONTROL:
                if (const auto n = fpuControlRegisterNumber(name))
                    return RegisterName{RegisterFile::FpuControl, *n};
                break;
            case READ_VECTOR_CONTROL:
                if (const auto n = vectorControlRegisterNumber(name))
                    return RegisterName{RegisterFile::VectorControl, *n};
                break;
            case READ_RSP_COP0:
                if (const auto n = rspCop0RegisterNumber(name))
                    return RegisterName{RegisterFile::RspCop0, *n};
                break;
            default: break;
        }
    }
    // By name, built once: every word of every line is asked about.
    static const std::unordered_map<std::string, RegisterName> byName = [] {
        std::unordered_map<std::string, RegisterName> names;
        for (const BuiltinRegister& builtin : builtinRegisters())
            names.emplace(builtin.name, builtin.reg);  // the first of a name wins
        return names;
    }();
    // Only general and COP0 names from the built-ins are in this map, looked up by the folded
    // name.
    const auto found = byName.find(folded(name));
    if (found == byName.end()) return std::nullopt;
    return found->second;
}

const std::vector<BuiltinRegister>& builtinRegisters() {
    // Read once from the symbol table's own built-ins.
    static const std::vector<BuiltinRegister> registers = [] {
        SymbolTable table;
        table.allocate(BUILTIN_SYMBOLS + 1);
        table.addBuiltinSymbols();
        std::vector<BuiltinRegister> list;
        for (std::uint32_t i = 0; i < table.count(); ++i) {
            const SymbolRecord& record = table[i];
            // Only general and COP0 names are kept; other files' names are made from numbers in
            // namesOfRegister.
            if (record.kind != SYMBOL_GPR && record.kind != SYMBOL_COP0) continue;
            std::string name = record.name;
            // A stored name may end in one blank, which is removed.
            if (!name.empty() && name.back() == ' ') name.pop_back();
            const RegisterFile file =
                record.kind == SYMBOL_GPR ? RegisterFile::General : RegisterFile::Cop0;
            // The list keeps the table's order, which decides which name wins in byName and which
            // comes first in namesOfRegister.
            list.push_back({std::move(name), {file, record.value}});
        }
        return list;
    }();
    return registers;
}

std::vector<std::string> namesOfRegister(const RegisterName& reg) {
    std::vector<std::string> names;
    switch (reg.file) {
        case RegisterFile::General:
        case RegisterFile::Cop0:
            // Every built-in name for the same file and number, in table order.
            for (const BuiltinRegister& builtin : builtinRegisters())
                if (builtin.reg.file == reg.file && builtin.reg.number == reg.number)
                    names.push_back(builtin.name);
            break;
        case RegisterFile::Fpu: names.push_back(std::string("f").append(std::to_string(reg.number))); break;
        case RegisterFile::Vector: {
            std::string name = "v";
            names.push_back(name.append(std::to_string(reg.number)));
            // Numbers below ten also get a two-digit spelling: 3 gives v3 and v03.
            if (reg.number < 10) names.push_back(std::string("v0").append(std::to_string(reg.number)));
            break;
        }
        // Control register files get no names, so hovers show them by file and number only.
        default: break;
    }
    return names;
}

std::string_view registerFileName(RegisterFile file) {
    switch (file) {
        case RegisterFile::General: return "general register";
        case RegisterFile::Cop0: return "COP0 register";
        case RegisterFile::Fpu: return "FPU register";
        case RegisterFile::FpuControl: return "FPU control register";
        case RegisterFile::Vector: return "vector register";
        case RegisterFile::VectorControl: return "vector control register";
        case RegisterFile::RspCop0: return "RSP COP0 register";
    }
    // Reached only for a value outside the listed files.
    return "register";
}

bool slotWantsFpu(OperandKind kind) {
    // FPU control slots count too, so in hovers their names beat program symbols.
    return kind < KIND_COUNT && (OPERAND_KINDS[kind].reading == READ_FPU_REGISTER ||
                                 OPERAND_KINDS[kind].reading == READ_FPU_CONTROL);
}

bool slotWantsVector(OperandKind kind) {
    if (kind >= KIND_COUNT) return false;
    const OperandReading reading = OPERAND_KINDS[kind].reading;
    // Vector control slots are not included.
    return reading == READ_VECTOR || reading == READ_VECTOR_LANE || reading == READ_VECTOR_BYTE;
}

}  // namespace vortel::lsp
