#pragma once
// What the opcode table says about a word, in the words an editor shows: the
// ways of writing a row's operands, the directives' forms, the registers and
// their names, and which operand slot a piece of a line stands in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoder/opcode_entry.h"
#include "symbols/assembly_state.h"

namespace vortel::lsp {

// One way of writing a row's operands: each entry is what stands between two
// commas ("rt", "offset(base)", "vt[e]").
struct OperandForm {
    std::vector<std::string> operands;
};

// "lw rt, offset(base)".
std::string formText(std::string_view word, const OperandForm& form);

std::string_view rowWord(std::size_t row);  // the row's name without its blank
bool isDirectiveRow(std::size_t row);

// The forms a row accepts: the full one first, then the short ones its flags
// allow. Directives take theirs from the directive descriptions.
std::vector<OperandForm> operandForms(std::size_t row);

// A directive's (or assignment's) one-line description; empty for instructions.
std::string_view directiveSummary(std::string_view word);

// The words that assign a value to the label of their line.
bool isAssignmentWord(std::string_view word);  // equ, equne, equr, any case
std::vector<std::string_view> assignmentWords();
OperandForm assignmentForm(std::string_view word);

// The row a statement word names in `set`, and whether that set refuses it.
struct RowMatch {
    std::size_t row = 0;
    bool notOnSet = false;
};
std::optional<RowMatch> rowOfWord(std::string_view word, InstructionSet set);

// Every row `set` accepts, each name once, in table order.
std::vector<std::size_t> rowsOfSet(InstructionSet set);

// The operand kind of the slot at `index` (0-based, between commas) when
// `written` operands are written; `inParentheses` for what stands inside the
// brackets of "offset(base)". KIND_NONE where the row says nothing.
OperandKind slotKind(std::size_t row, std::size_t written, std::size_t index, bool inParentheses);

// Register files, as the slots read them.
enum class RegisterFile : std::uint8_t {
    General,
    Cop0,
    Fpu,
    FpuControl,
    Vector,
    VectorControl,
    RspCop0
};

struct RegisterName {
    RegisterFile file = RegisterFile::General;
    std::uint32_t number = 0;
};

// The register that `name` names in a slot of kind `kind`: the slot's own
// register names first (FPU, vector, control), then the built-in general and
// COP0 names, which are symbols and count anywhere.
std::optional<RegisterName> registerInSlot(std::string_view name, OperandKind kind);

// The built-in general and COP0 register names (symbols, lower case).
struct BuiltinRegister {
    std::string name;
    RegisterName reg;
};
const std::vector<BuiltinRegister>& builtinRegisters();

// Every name a register goes by, in the order the tables list them.
std::vector<std::string> namesOfRegister(const RegisterName& reg);
std::string_view registerFileName(RegisterFile file);

// Whether slots of `kind` read FPU or vector register names.
bool slotWantsFpu(OperandKind kind);
bool slotWantsVector(OperandKind kind);

}  // namespace vortel::lsp
