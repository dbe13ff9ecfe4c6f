#include "encoder/opcode_table.h"

#include "symbols/symbol_table.h"

namespace vortel {

std::optional<OpcodeMatch> lookupOpcode(std::string_view line, std::size_t position) {
    for (std::size_t i = 0; i < OPCODE_TABLE.size(); ++i) {
        const NameMatch match = matchSymbolName(line, position, OPCODE_TABLE[i].name);
        if (match.matched) return OpcodeMatch{i, match.end};
    }
    return std::nullopt;
}

}  // namespace vortel
