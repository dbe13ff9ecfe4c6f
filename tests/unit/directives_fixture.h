/*
 * Provides the slot numbers that index DIRECTIVE_HANDLERS, a builder for operand lists, small file
 * helpers and the DirectiveTest fixture. A test chains Operands calls and passes the chain to run
 * with a slot. run hands the handler the fixture's state, the built list, its pc, the certainty
 * flag and its output file. written() then flushes the output and reads the whole file back.
 */
#pragma once
// Shared harness for the directive handler tests: hand-made operand lists, a
// fresh assembler state and an output file in a private temporary directory.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/assembly_state.h"
#include "encoder/operands.h"
#include "platform/output_file.h"

namespace vortel::testing {

// run looks these up by position with at(), so the order must match the handler table.
enum Slot : int {
    SLOT_DB, SLOT_DH, SLOT_DW, SLOT_DCB, SLOT_DCH, SLOT_DCW, SLOT_INCBIN,
    SLOT_ORG, SLOT_LI, SLOT_LA, SLOT_MOVE, SLOT_OBJ, SLOT_OBJEND,
    SLOT_REPORT, SLOT_OFFSET, SLOT_ASSERT, SLOT_WATCH,
};

// Builds an operand list the way the operand parser would: strings point into
// a line of their own.
class Operands {
public:
    Operands& number(std::uint32_t value) { return add(OPERAND_NUMBER, value, 0); }
    Operands& reg(std::uint32_t number) { return add(OPERAND_REGISTER, number, 0); }
    Operands& indirect(std::uint32_t number) { return add(OPERAND_INDIRECT, number, 0); }
    Operands& cop0(std::uint32_t number) { return add(OPERAND_COP0, number, 0); }
    Operands& string(std::string_view text) {
        line_ += " '";
        // string("AB") on an empty line stores offset 2 and value 2, the text's start and length
        // within " 'AB',".
        auto start = static_cast<std::uint16_t>(line_.size());
        line_ += text;
        line_ += "',";
        return add(OPERAND_STRING, static_cast<std::uint32_t>(text.size()), start);
    }
    const OperandList& list() {
        // The line is attached only here, because each string() call keeps growing line_.
        list_.line = line_;
        return list_;
    }

private:
    Operands& add(OperandType type, std::uint32_t value, std::uint16_t text) {
        // count is raised before use, so the first operand sits at index 1 and count ends equal to
        // the number of operands.
        int index = ++list_.count;
        list_.type[index] = type;
        list_.value[index] = value;
        list_.text[index] = text;
        return *this;
    }
    std::string line_;
    OperandList list_;
};

using Bytes = std::vector<std::uint8_t>;

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

class DirectiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vortel-dir-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, giving each test its own new directory.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        outputPath = dir / "out.bin";
        // The output file is created empty and then reopened, so every test starts writing at
        // position 0.
        ASSERT_TRUE(OutputFile::createEmpty(outputPath.string()));
        ASSERT_TRUE(output.openExisting(outputPath.string()));
        state.diagnostics.out = &console;
    }
    void TearDown() override {
        output.close();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Operands is taken by reference because list() stores the line into it. The rvalue overload
    // lets tests pass a temporary chain.
    DiagnosticCode run(int slot, Operands& operands, bool certain = true) {
        return DIRECTIVE_HANDLERS.at(static_cast<std::size_t>(slot))(state, operands.list(), pc,
                                                                     certain, output);
    }
    DiagnosticCode run(int slot, Operands&& operands, bool certain = true) {
        return run(slot, operands, certain);
    }
    void setFlags(bool pcKnown, bool allKnown) {
        state.pcKnown = pcKnown;
        state.allKnown = allKnown;
    }
    // Everything written so far in this "pass".
    Bytes written() {
        // Buffered bytes are flushed first, so the read sees everything the handlers have written.
        output.flushedHandle();
        std::string content = readFile(outputPath);
        return Bytes(content.begin(), content.end());
    }

    AssemblyState state;
    std::ostringstream console;
    OutputFile output;
    std::uint32_t pc = 0;
    std::filesystem::path dir;
    std::filesystem::path outputPath;
};

}  // namespace vortel::testing
