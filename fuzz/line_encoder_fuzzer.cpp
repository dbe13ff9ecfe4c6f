// The operand parser and the line encoder on arbitrary lines: a few lines per
// input run in one state, so assignments and directives can feed later lines.
// Checks the operand list's bounds and that data directives write only while
// the pass may write.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "assembler/pass_loop.h"
#include "encoder/opcode_table.h"
#include "encoder/operand_parser.h"
#include "fuzz/fuzz_support.h"
#include "platform/output_file.h"

namespace {

constexpr const char* OUTPUT_NAME = "out.bin";
constexpr int MAX_LINES = 8;
constexpr std::uint32_t LAST_DATA_SLOT = 6;  // db, dh, dw, dcb, dch, dcw, incbin
// align, float, double and li.s, which write only while the pass may write too.
constexpr std::uint32_t FIRST_EXTENSION_DATA_SLOT = 17;
constexpr std::uint32_t LAST_EXTENSION_DATA_SLOT = 20;

// True when the statement of `line` (after its label) is a data directive,
// which may write only while the pass may write.
bool isDataDirective(std::string_view line) {
    std::size_t position = 0;
    if (vortel::isSymbolChar(vortel::charAt(line, 0)))
        while (vortel::isSymbolChar(vortel::charAt(line, position))) ++position;
    position = vortel::skipDelimiters(line, position);
    const auto found = vortel::lookupOpcode(line, position);
    if (!found) return false;
    const vortel::OpcodeEntry& entry = vortel::OPCODES[found->index];
    const std::uint32_t slot = entry.baseOpcode & 0xFFFF;
    return (entry.flags & vortel::OPF_DIRECTIVE) &&
           (slot <= LAST_DATA_SLOT ||
            (slot >= FIRST_EXTENSION_DATA_SLOT && slot <= LAST_EXTENSION_DATA_SLOT));
}

// `kinds` selects how each slot is read (FPU registers, float literals), as a
// row of the opcode table would.
void checkOperands(vortel::AssemblyState& state, std::string_view line, int maxCount,
                   const vortel::OperandKinds* kinds) {
    vortel::OperandList operands;
    state.lineKnown = true;
    const std::size_t start = vortel::skipDelimiters(line, 0);
    if (start > line.size()) std::abort();
    const vortel::DiagnosticCode code =
        vortel::parseOperands(state, line, start, operands, maxCount, kinds);
    if (code != vortel::DIAG_OK && code != vortel::DIAG_UNCERTAIN) return;
    if (operands.count < 0 || operands.count > maxCount) std::abort();
    for (int i = 1; i <= operands.count; ++i) {
        if (operands.type[i] != vortel::OPERAND_STRING && operands.type[i] != vortel::OPERAND_FLOAT)
            continue;
        if (std::size_t{operands.text[i]} + operands.value[i] > line.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vortel::fuzz::enterScratchDirectory("vortel-fuzz-encoder");
    // Something for incbin to find, and something it must refuse.
    vortel::fuzz::writeFile("inc.bin", "\x01\x02\x03\x04\x05");
    vortel::fuzz::writeFile("empty.bin", "");
    std::filesystem::create_directory("dir");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    std::ostringstream console;
    vortel::AssemblyState state;
    state.diagnostics.out = &console;
    vortel::fuzz::fillSymbols(state, data[0] | (data[1] << 8));
    state.pcKnown = (data[0] & 0x40) == 0;
    state.allKnown = (data[0] & 0x80) == 0;
    state.instructionSet =
        (data[0] & 0x20) ? vortel::InstructionSet::Rsp : vortel::InstructionSet::Cpu;
    std::uint32_t pc = (std::uint32_t{data[2]} << 24) | (std::uint32_t{data[3]} << 16) |
                       (std::uint32_t{data[4]} << 8);

    vortel::OutputFile output;
    if (!vortel::OutputFile::createEmpty(OUTPUT_NAME) || !output.openExisting(OUTPUT_NAME))
        std::abort();

    std::string_view rest(reinterpret_cast<const char*>(data) + 5, size - 5);
    for (int lineIndex = 0; lineIndex < MAX_LINES && !rest.empty(); ++lineIndex) {
        const std::size_t end = rest.find('\n');
        const std::string line(vortel::fuzz::asSourceLine(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);

        checkOperands(state, line, 1 + (lineIndex * 9) % vortel::MAX_OPERANDS, nullptr);
        const std::size_t row = (data[1] + lineIndex * 37u) % vortel::OPCODES.size();
        checkOperands(state, line, vortel::MAX_OPERANDS, &vortel::OPCODES[row].operandKinds);
        const bool mayWrite = state.pcKnown && state.allKnown;
        const std::uint64_t before = output.position();
        vortel::assembleLine(state, line, output, pc);
        // Data may only appear while the pass may write (instructions are
        // written whenever their own operands are known).
        if (!mayWrite && output.position() != before && isDataDirective(line)) std::abort();
    }
    output.close();
    return 0;
}
