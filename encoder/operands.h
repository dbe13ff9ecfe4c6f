#pragma once
// Parsed operands of one statement and the signature of a directive handler.

#include <array>
#include <cstdint>
#include <string_view>

#include "encoder/operand_types.h"
#include "symbols/assembly_state.h"
#include "platform/output_file.h"
#include "symbols/diagnostics.h"

namespace vortel {

constexpr int MAX_OPERANDS = 63;

// Operands are numbered from 1; slot 0 is never used.
struct OperandList {
    OperandList() : value{}, type{}, text{} {}
    // Slots left as they are, for a list that goes straight to parseOperands:
    // it clears slots 0 to 3 and writes every slot up to the count, which are
    // all that the encoder, the short forms and the handlers read.
    enum SlotsSetByParser { SLOTS_SET_BY_PARSER };
    explicit OperandList(SlotsSetByParser) {}

    std::int16_t count = 0;
    std::array<std::uint32_t, MAX_OPERANDS + 1> value;
    std::array<std::uint16_t, MAX_OPERANDS + 1> type;
    // For OPERAND_STRING and OPERAND_FLOAT: where the text's first character
    // lies in `line`; the text runs for `value` characters.
    std::array<std::uint16_t, MAX_OPERANDS + 1> text;
    std::string_view line;

    std::string_view stringAt(int index) const { return line.substr(text[index], value[index]); }
};

// `certain` is false exactly when some operand referred to a symbol not yet
// known in this pass.
using DirectiveHandler = DiagnosticCode (*)(AssemblyState& state, const OperandList& operands,
                                            std::uint32_t& pc, bool certain, OutputFile& output);

constexpr int DIRECTIVE_SLOTS = 23;

// Slot numbers are those of the opcode table's directive entries.
extern const std::array<DirectiveHandler, DIRECTIVE_SLOTS> DIRECTIVE_HANDLERS;

}  // namespace vortel
