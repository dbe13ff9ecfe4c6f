/*
 * Emits the data directives: byte, half and word items, floats and doubles, alignment padding,
 * repeated fills and included binary files. Each directive advances the location counter by the
 * bytes it stands for whether or not it writes them. It writes them only when state.pcKnown and
 * state.allKnown both hold. Items go out most significant byte first. A fill or alignment whose
 * count is not yet certain clears pcKnown instead of guessing a size.
 */
#include "encoder/data_directives.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "encoder/float_literal.h"
#include "platform/program_directory.h"
#include "platform/text_file.h"

namespace vortel {

namespace {

constexpr std::size_t INCBIN_BUFFER_SIZE = 1024;

// Bytes are only written in a pass that may turn out to be the final one.
bool writing(const AssemblyState& state) { return state.pcKnown && state.allKnown; }

// The low `size` bytes of `value`, most significant first.
std::array<std::uint8_t, 8> bigEndianItem(std::uint64_t value, std::size_t size) {
    // Unused bytes stay zero, and bits above the item are dropped. With value 0x1234, size 2 gives
    // 12 34, size 4 gives 00 00 12 34, and size 1 gives 34.
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
    return bytes;
}

DiagnosticCode emitItems(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                         OutputFile& output, std::size_t itemSize) {
    if (operands.count <= 0) return DIAG_PARAMETER_EXPECTED;
    for (int i = 1; i <= operands.count; ++i) {
        // Only db takes strings. Their bytes are written as they stand, and the counter grows by
        // the item's value rather than by itemSize. In dh or dw a string falls through to the type
        // check and fails.
        if (itemSize == 1 && operands.type[i] == OPERAND_STRING) {
            if (writing(state)) {
                std::string_view text = operands.stringAt(i);
                output.write(text.data(), text.size());
            }
            pc += operands.value[i];
            continue;
        }
        if (operands.type[i] != OPERAND_NUMBER) return DIAG_WRONG_PARAMETER_TYPE;
        // A number wider than the item keeps only its low bytes, so db 0x1FF writes FF.
        if (writing(state)) output.write(bigEndianItem(operands.value[i], itemSize).data(), itemSize);
        pc += static_cast<std::uint32_t>(itemSize);
    }
    return DIAG_OK;
}

// The IEEE bits of a float or double item, converted at its own precision.
FloatBits floatItemBits(const OperandList& operands, int index, bool doublePrecision) {
    if (operands.type[index] == OPERAND_FLOAT) {
        const std::string_view literal = operands.stringAt(index);
        return doublePrecision ? doubleFromLiteral(literal) : singleFromLiteral(literal);
    }
    const std::uint32_t value = operands.value[index];
    return {doublePrecision ? doubleFromInteger(value) : singleFromInteger(value), DIAG_OK};
}

// Like emitItems, but every item is a float literal or an integer expression.
DiagnosticCode emitFloatItems(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                              OutputFile& output, bool doublePrecision) {
    if (operands.count <= 0) return DIAG_PARAMETER_EXPECTED;
    const std::size_t itemSize = doublePrecision ? 8 : 4;
    for (int i = 1; i <= operands.count; ++i) {
        if (operands.type[i] != OPERAND_FLOAT && operands.type[i] != OPERAND_NUMBER)
            return DIAG_WRONG_PARAMETER_TYPE;
        const FloatBits item = floatItemBits(operands, i, doublePrecision);
        // A rejected literal stops the directive with its code. Items before it have already
        // advanced pc and may have been written.
        if (item.code != DIAG_OK) return item.code;
        if (writing(state)) output.write(bigEndianItem(item.bits, itemSize).data(), itemSize);
        pc += static_cast<std::uint32_t>(itemSize);
    }
    return DIAG_OK;
}

DiagnosticCode emitFill(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                        bool certain, OutputFile& output, std::size_t itemSize) {
    if (operands.type[1] != OPERAND_NUMBER || operands.type[2] != OPERAND_NUMBER)
        return DIAG_WRONG_PARAMETER_TYPE;
    // Only an uncertain count matters here. If just the fill value is unknown, the size is still
    // known and the bytes are counted, though not written.
    if (!certain && state.firstUncertainOperand == 1) {
        // Nothing after this line has a known address until an org or obj fixes it.
        state.pcKnown = false;
        return DIAG_OK;
    }
    const std::uint32_t count = operands.value[1];
    // Computed in 64 bits so that a huge count cannot wrap below the bound.
    const std::uint64_t totalBytes = std::uint64_t{count} * itemSize;
    if (totalBytes > MAX_FILL_BYTES) return DIAG_FILL_TOO_LARGE;
    if (certain && writing(state))
        output.writeRepeated(bigEndianItem(operands.value[2], itemSize).data(), itemSize, count);
    pc += static_cast<std::uint32_t>(totalBytes);
    // A zero count advances nothing and reports DIAG_ZERO_SIZED_STRING, but only once the count is
    // certain.
    if (certain && count == 0) return DIAG_ZERO_SIZED_STRING;
    return DIAG_OK;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Directories, devices and pipes count as missing: only a regular file has a size.
FileHandle openBinaryFile(const std::string& path) {
    if (!isReadableRegularFile(path)) return nullptr;
    return FileHandle(std::fopen(path.c_str(), "rb"));
}

void copyFile(std::FILE* file, std::uint64_t size, OutputFile& output) {
    std::array<char, INCBIN_BUFFER_SIZE> buffer;
    while (size > 0) {
        // Copies in pieces of at most INCBIN_BUFFER_SIZE bytes; a failed output write also ends
        // the copy early.
        std::size_t piece = size < buffer.size() ? static_cast<std::size_t>(size) : buffer.size();
        std::size_t got = std::fread(buffer.data(), 1, piece, file);
        // A file that shrank since it was measured has nothing more to give.
        if (got == 0 || !output.write(buffer.data(), got)) return;
        size -= got;
    }
}

}  // namespace

// The certain flag is not needed, since items of an uncertain value still take their fixed size.
DiagnosticCode directiveDb(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool, OutputFile& output) {
    return emitItems(state, operands, pc, output, 1);
}

DiagnosticCode directiveDh(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool, OutputFile& output) {
    return emitItems(state, operands, pc, output, 2);
}

DiagnosticCode directiveDw(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                           bool, OutputFile& output) {
    return emitItems(state, operands, pc, output, 4);
}

DiagnosticCode directiveFloat(AssemblyState& state, const OperandList& operands,
                              std::uint32_t& pc, bool, OutputFile& output) {
    return emitFloatItems(state, operands, pc, output, false);
}

DiagnosticCode directiveDouble(AssemblyState& state, const OperandList& operands,
                               std::uint32_t& pc, bool, OutputFile& output) {
    return emitFloatItems(state, operands, pc, output, true);
}

DiagnosticCode directiveAlign(AssemblyState& state, const OperandList& operands,
                              std::uint32_t& pc, bool certain, OutputFile& output) {
    if (operands.type[1] != OPERAND_NUMBER) return DIAG_WRONG_PARAMETER_TYPE;
    if (!certain) {
        // As with a fill of unknown count, later addresses are unknown.
        state.pcKnown = false;
        return DIAG_OK;
    }
    const std::uint32_t boundary = operands.value[1];
    // The boundary must be a power of two within the alignment limits; boundary & (boundary - 1)
    // clears the lowest set bit, leaving zero only when one bit was set.
    if (boundary < MIN_ALIGNMENT || boundary > MAX_ALIGNMENT || (boundary & (boundary - 1)) != 0)
        return DIAG_BAD_ALIGNMENT;
    // The padding is the distance to the next multiple. With pc 0x1005 and boundary 8, the negated
    // pc masked by 7 gives 3, which moves pc to 0x1008; an aligned pc gets 0.
    const std::uint32_t padding = (0u - pc) & (boundary - 1);
    static constexpr std::uint8_t ZERO = 0;
    if (writing(state)) output.writeRepeated(&ZERO, 1, padding);
    pc += padding;
    return DIAG_OK;
}

DiagnosticCode directiveDcb(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output) {
    return emitFill(state, operands, pc, certain, output, 1);
}

DiagnosticCode directiveDch(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output) {
    return emitFill(state, operands, pc, certain, output, 2);
}

DiagnosticCode directiveDcw(AssemblyState& state, const OperandList& operands, std::uint32_t& pc,
                            bool certain, OutputFile& output) {
    return emitFill(state, operands, pc, certain, output, 4);
}

DiagnosticCode directiveIncbin(AssemblyState& state, const OperandList& operands,
                               std::uint32_t& pc, bool, OutputFile& output) {
    if (operands.type[1] != OPERAND_STRING) return DIAG_WRONG_PARAMETER_TYPE;
    const std::string name(operands.stringAt(1));
    // By its name, beside the program, then beside the file of this line.
    FileHandle file;
    for (const std::string& place :
         searchPaths(name, state.programDirectory, state.fileDirectory)) {
        const std::string path = state.files.locate(place);
        file = openBinaryFile(path);
        if (!file) continue;
        state.dependencies.add(path);
        break;
    }
    if (!file) return DIAG_FILE_NOT_FOUND;
    // The size moves the location counter in every pass, written or not.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return DIAG_FILE_NOT_FOUND;
    // ftell gives a long, and a failure shows as a negative size that counts as a missing file.
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return DIAG_FILE_NOT_FOUND;
    // If copyFile stops early, the counter still moves by the measured size.
    if (writing(state)) copyFile(file.get(), static_cast<std::uint64_t>(size), output);
    pc += static_cast<std::uint32_t>(size);
    return DIAG_OK;
}

}  // namespace vortel
