#include "analysis/vortel_messages.h"

#include <algorithm>

#include "encoder/extension_registers.h"
#include "encoder/float_literal.h"
#include "encoder/opcode_table.h"
#include "expr/symbol_reference.h"
#include "analysis/expression_chain.h"
#include "analysis/saved_evaluation.h"
#include "symbols/symbol_table.h"

namespace vortel::analysis {

namespace {

constexpr std::string_view GENERAL_REGISTERS = "r0 to r31, t0 and the like";

std::size_t skipBlanksAndColons(std::string_view line, std::size_t position) {
    while (position < line.size() && (line[position] == ' ' || line[position] == ':')) ++position;
    return position;
}

std::size_t skipName(std::string_view line, std::size_t position) {
    while (isSymbolChar(charAt(line, position))) ++position;
    return position;
}

// Where the statement's first word starts, after any label.
std::size_t statementStart(std::string_view line) {
    return skipBlanksAndColons(line, isSymbolChar(charAt(line, 0)) ? skipName(line, 0) : 0);
}

bool startsNumber(char c) { return (c >= '0' && c <= '9') || c == '$' || c == '%' || c == '#'; }

// The end of the name at `position` as the evaluator reads names; `position`
// itself when a blank, a delimiter or the operator '~' stands there.
std::size_t nameEnd(std::string_view line, std::size_t position) {
    if (charAt(line, position) == '~') return position;
    while (position < line.size() && line[position] != ' ' &&
           NAME_DELIMITERS.find(line[position]) == std::string_view::npos)
        ++position;
    return position;
}

// The end of a word that the operand parser reads as a whole: a register of
// the extensions, with a vector register's element.
std::size_t wordEnd(std::string_view line, std::size_t position) {
    while (isSymbolChar(charAt(line, position)) && line[position] != ',' && line[position] != '(' &&
           line[position] != ')')
        ++position;
    return position;
}

// The statement on the line as the line's instruction set reads it: its row,
// and where its operands are.
struct Statement {
    const OpcodeEntry* entry = nullptr;
    std::string name;  // the row's, in lower case
    std::size_t mnemonic = 0;
};

Statement statementOf(std::string_view line, InstructionSet set) {
    Statement statement;
    statement.mnemonic = statementStart(line);
    const auto found = lookupOpcode(line, statement.mnemonic, set);
    if (!found || found->notOnRsp) return statement;
    statement.entry = &OPCODES[found->index];
    statement.name = statement.entry->name.substr(0, statement.entry->name.size() - 1);
    return statement;
}

// The kind of operand `slot` (from 1); operands past the last field are read
// as the last field says.
OperandKind kindOf(const OpcodeEntry& entry, int slot) {
    return entry.operandKinds[static_cast<std::size_t>(std::clamp<int>(slot, 1, MAX_OPERAND_FIELDS) - 1)];
}

// One operand as written: [start, end) up to the comma after it.
struct OperandText {
    int slot = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

std::optional<OperandText> operandText(std::string_view line, std::size_t mnemonic, int slot) {
    const auto start = operandStart(line, mnemonic, slot);
    if (!start) return std::nullopt;
    const auto next = operandStart(line, mnemonic, slot + 1);
    std::size_t end = line.size();
    if (next) end = line.rfind(',', *next - 1);
    while (end > *start && line[end - 1] == ' ') --end;
    return OperandText{slot, *start, end};
}

// Operands the parser reads as a word of their own and never as symbols.
bool readAsWord(std::string_view line, const OperandText& operand, OperandReading reading) {
    const std::string_view word = line.substr(operand.start, wordEnd(line, operand.start) - operand.start);
    switch (reading) {
        case READ_FPU_REGISTER:
        case READ_VECTOR:
        case READ_VECTOR_LANE:
        case READ_VECTOR_BYTE: return true;
        case READ_FPU_CONTROL: return fpuControlRegisterNumber(word).has_value();
        case READ_VECTOR_CONTROL: return vectorControlRegisterNumber(word).has_value();
        case READ_RSP_COP0: return rspCop0RegisterNumber(word).has_value();
        case READ_FLOAT: return startsFloatLiteral(line, operand.start);
        case READ_EXPRESSION: break;
    }
    return false;
}

struct NamePlace {
    std::string name;
    std::size_t start = 0;
};

// The first name in [position, end) that no symbol answers to.
std::optional<NamePlace> undefinedNameIn(AssemblyState& state, std::string_view line,
                                         std::size_t position, std::size_t end) {
    const std::string_view text = line.substr(0, end);
    while (position < text.size()) {
        const char c = text[position];
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, position + 1);
            if (close == std::string_view::npos) return std::nullopt;
            position = close + 1;
            continue;
        }
        const std::size_t end = nameEnd(text, position);
        if (end == position) {
            ++position;
            continue;
        }
        if (!startsNumber(c)) {
            std::size_t probe = position;
            std::uint32_t index = 0;
            if (findSymbolReference(state, text, probe, index) != DIAG_OK)
                return NamePlace{std::string(text.substr(position, end - position)), position};
        }
        position = end;
    }
    return std::nullopt;
}

struct UndefinedName {
    NamePlace place;
    std::optional<OperandText> operand;  // when the statement's row is known
};

// The first name among the operands that no symbol answers to, past the
// operands that the row reads as words of their own.
std::optional<UndefinedName> undefinedName(AssemblyState& state, std::string_view line,
                                           const Statement& statement) {
    const SavedEvaluation saved(state);
    if (statement.entry == nullptr) {
        if (auto place = undefinedNameIn(state, line, skipName(line, statement.mnemonic), line.size()))
            return UndefinedName{std::move(*place), std::nullopt};
        return std::nullopt;
    }
    for (int slot = 1;; ++slot) {
        const auto operand = operandText(line, statement.mnemonic, slot);
        if (!operand) return std::nullopt;
        if (readAsWord(line, *operand, readingOf(*statement.entry, slot))) continue;
        if (auto place = undefinedNameIn(state, line, operand->start, operand->end))
            return UndefinedName{std::move(*place), operand};
    }
}

// Whether the name at `position` of an operand stands where the row wants a
// general register: a register slot, or the brackets of a base.
bool inRegisterPlace(std::string_view line, const Statement& statement, const OperandText& operand,
                     std::size_t position) {
    const OperandKind kind = kindOf(*statement.entry, operand.slot);
    const std::uint16_t type = OPERAND_KINDS[kind].type;
    if (kind != KIND_NONE && (type == OPERAND_REGISTER || type == OPERAND_INDIRECT)) return true;
    const std::size_t open = line.rfind('(', position);
    if (open == std::string_view::npos || open < operand.start) return false;
    for (const OperandKind field : statement.entry->operandKinds)
        if (field == KIND_BASE) return true;
    return false;
}

// "the base of 'lw'" or "operand 1 of 'addu'", for a name at `position`.
std::string placeOf(std::string_view line, const Statement& statement, const OperandText& operand,
                    std::size_t position) {
    const std::size_t open = line.rfind('(', position);
    if (open != std::string_view::npos && open >= operand.start)
        return "the base of '" + statement.name + "'";
    return "operand " + std::to_string(operand.slot) + " of '" + statement.name + "'";
}

std::string explainUndefined(AssemblyState& state, std::string_view line, InstructionSet set) {
    const Statement statement = statementOf(line, set);
    const auto undefined = undefinedName(state, line, statement);
    if (!undefined) return {};
    const std::string& name = undefined->place.name;
    std::string text = "symbol '" + name + "' is not defined";
    if (set != InstructionSet::Rsp || !vectorRegisterNumber(name))
        return text + "; define it as a label or with 'equ', or check its spelling";
    text += ": " + name + " is a vector register, which only the vector unit's operands take; ";
    if (undefined->operand &&
        inRegisterPlace(line, statement, *undefined->operand, undefined->place.start))
        return text + placeOf(line, statement, *undefined->operand, undefined->place.start) +
               " takes a general register (" + std::string(GENERAL_REGISTERS) + ")";
    return text + "define " + name + " as a label or with 'equ' if a value is meant";
}

// Register slots written with a name of the vector registers that a label or
// 'equ' took: the value of that symbol is no register.
std::string explainWrongType(AssemblyState& state, std::string_view line, InstructionSet set) {
    const Statement statement = statementOf(line, set);
    if (set != InstructionSet::Rsp || statement.entry == nullptr) return {};
    const SavedEvaluation saved(state);
    for (int slot = 1;; ++slot) {
        const auto operand = operandText(line, statement.mnemonic, slot);
        if (!operand) return {};
        for (std::size_t position = operand->start; position < operand->end;) {
            const std::size_t end = nameEnd(line, position);
            if (end == position) {
                ++position;
                continue;
            }
            const std::string_view word = line.substr(position, end - position);
            std::size_t probe = position;
            std::uint32_t index = 0;
            if (vectorRegisterNumber(word) && inRegisterPlace(line, statement, *operand, position) &&
                findSymbolReference(state, line, probe, index) == DIAG_OK &&
                state.symbols[index].kind == SYMBOL_VALUE)
                return "wrong type of parameter: '" + std::string(word) + "' is the label or "
                       "value " + std::string(word) + " here, not a register, since only the "
                       "vector unit's operands take vector registers; " +
                       placeOf(line, statement, *operand, position) + " takes a general register (" +
                       std::string(GENERAL_REGISTERS) + ")";
            position = end;
        }
    }
}

// Where a general register was written for a vector one: how to use it.
std::string generalRegisterAdvice(const OpcodeEntry& entry) {
    const auto& kinds = entry.operandKinds;
    if (std::find(kinds.begin(), kinds.end(), KIND_BASE) != kinds.end())
        return "; 'lw', 'sw' and the like load and store general registers";
    if (kinds[0] == KIND_RT) return {};  // the moves: their other operand is the general one
    return "; 'mtc2' moves a general register into an element of one";
}

// The vector slot whose text is no vector register.
std::string explainVectorExpected(AssemblyState& state, std::string_view line, InstructionSet set) {
    const Statement statement = statementOf(line, set);
    if (statement.entry == nullptr) return {};
    const SavedEvaluation saved(state);
    for (int slot = 1;; ++slot) {
        const auto operand = operandText(line, statement.mnemonic, slot);
        if (!operand) return {};
        if (OPERAND_KINDS[kindOf(*statement.entry, slot)].type != OPERAND_VECTOR) continue;
        std::string_view word = line.substr(operand->start, wordEnd(line, operand->start) - operand->start);
        word = word.substr(0, word.find('['));
        if (vectorRegisterNumber(word)) continue;
        if (word.empty()) word = line.substr(operand->start, operand->end - operand->start);
        const std::string taken = "operand " + std::to_string(slot) + " of '" +
                                  statement.name + "' takes a vector register (v0 "
                                  "to v31)";
        std::size_t probe = operand->start;
        std::uint32_t index = 0;
        if (!word.empty() && findSymbolReference(state, line, probe, index) == DIAG_OK &&
            state.symbols[index].kind == SYMBOL_GPR)
            return "vector register expected: '" + std::string(word) +
                   "' is a general register, and " + taken + generalRegisterAdvice(*statement.entry);
        return "vector register expected: '" + std::string(word) + "' is not one, and " + taken;
    }
}

// A word of the RSP written where the CPU's instruction set is in force.
std::string explainUnknown(std::string_view line, InstructionSet set) {
    const std::size_t start = statementStart(line);
    std::string text = "unknown instruction '" +
                       std::string(line.substr(start, skipName(line, start) - start)) + "'";
    if (set == InstructionSet::Rsp) return text;
    const auto rsp = lookupOpcode(line, start, InstructionSet::Rsp);
    if (rsp && (OPCODES[rsp->index].flags & OPF_RSP))
        text += ": it is the RSP's, known only in RSP mode; write 'rsp' before the microcode";
    return text;
}

std::string explainNotOnRsp(std::string_view line) {
    const std::size_t start = statementStart(line);
    const auto found = lookupOpcode(line, start, InstructionSet::Rsp);
    if (!found) return {};
    const std::string_view name = OPCODES[found->index].name;
    const std::string word(name.substr(0, name.size() - 1));
    std::string text = "the RSP does not have '" + word + "'";
    // The branches-likely have a plain branch beside them that the RSP has.
    const std::string plain = word.substr(0, word.size() - 1);
    if ((OPCODES[found->index].flags & OPF_PC_RELATIVE) && word.back() == 'l') {
        const auto other = lookupOpcode(plain, 0, InstructionSet::Rsp);
        if (other && !other->notOnRsp)
            return text + ": it has no likely branches; write '" + plain +
                   "' and put in its delay slot what may run either way";
    }
    return text + "; RSP mode takes the RSP's own words and part of the CPU's scalar ones, "
                  "and 'cpu' switches back to the CPU";
}

// Vector loads and stores have no short forms: their base is always written.
std::string explainParameterExpected(std::string_view line, InstructionSet set) {
    const Statement statement = statementOf(line, set);
    if (statement.entry == nullptr || !(statement.entry->flags & OPF_RSP) ||
        statement.entry->operandKinds[2] != KIND_BASE)
        return {};
    const auto address = operandText(line, statement.mnemonic, 2);
    if (!address || line.substr(address->start, address->end - address->start).find('(') !=
                        std::string_view::npos)
        return {};
    return "parameter expected: '" + statement.name + "' has no form without a base "
           "register; write its address as offset(base), such as table(zero)";
}

// A name the assembler defines itself cannot be defined again, which says
// little to someone who did not know 'count' or 'r8' are taken.
std::string explainAlreadyDefined(const SymbolTable& symbols, std::string_view name) {
    std::string text = "symbol '";
    text += name;
    text += "' is already defined";
    std::string folded(name);
    for (char& c : folded) c = foldLower(c);
    const auto index = symbols.findExact(folded);
    if (!index || *index >= BUILTIN_SYMBOLS) {
        text += "; give one of them another name";
        return text;
    }
    const SymbolRecord& record = symbols[*index];
    text += ": it is the built-in name of ";
    if (*index == PC_SYMBOL_INDEX) {
        text += "the program counter";
    } else if (record.kind == SYMBOL_COP0) {
        text += "COP0 register ";
        text += std::to_string(record.value);
    } else {
        text += "general register r";
        text += std::to_string(record.value);
    }
    text += "; give the symbol another name";
    return text;
}

std::string lowerFirst(std::string_view message) {
    std::string text(message);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] + 32);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

std::string describeDiagnostic(AssemblyState& state, DiagnosticCode code,
                               std::optional<std::string_view> lineText, InstructionSet set) {
    const std::string plain = lowerFirst(diagnosticMessage(code));
    if (!lineText) return plain.empty() ? "error #" + std::to_string(code) : plain;
    const std::string_view line = *lineText;
    std::string explained;
    switch (code) {
    case DIAG_SYMBOL_NOT_DEFINED: explained = explainUndefined(state, line, set); break;
    case DIAG_UNKNOWN_INSTRUCTION: return explainUnknown(line, set);
    case DIAG_SYMBOL_ALREADY_DEFINED:
        if (isSymbolChar(charAt(line, 0)) && line[0] != '#')
            return explainAlreadyDefined(state.symbols, line.substr(0, skipName(line, 0)));
        return "macro already defined: " + std::string(line);
    case DIAG_NESTED_MACRO_NAME:
        return "macro name '" + std::string(line) + "' contains another macro's name";
    case DIAG_WRONG_PARAMETER_TYPE: explained = explainWrongType(state, line, set); break;
    case DIAG_VECTOR_REGISTER_EXPECTED: explained = explainVectorExpected(state, line, set); break;
    case DIAG_NOT_ON_RSP: explained = explainNotOnRsp(line); break;
    case DIAG_PARAMETER_EXPECTED: explained = explainParameterExpected(line, set); break;
    default: break;
    }
    if (!explained.empty()) return explained;
    return plain.empty() ? "error #" + std::to_string(code) : plain;
}

}  // namespace vortel::analysis
