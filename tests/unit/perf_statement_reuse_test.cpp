// Passes that reuse the instruction words of an earlier pass against passes
// that encode every statement: same console text, same output bytes, same
// outcome, on programs whose statements change meaning from pass to pass.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "assembler/pass_loop.h"
#include "encoder/line_encoder.h"
#include "preprocessor/preprocessor.h"
#include "symbols/label_loader.h"
#include "symbols/stream_markers.h"
#include "tests/unit/rom_test_support.h"

namespace vortel {
namespace {

struct PassRun {
    std::string console;
    std::string output;
    PassLoopOutcome outcome = PassLoopOutcome::Failed;
    int exitStatus = 0;
    std::uint32_t passes = 0;
    std::size_t reused = 0;
};

// Runs the whole pipeline on `source` in a fresh scratch directory: preprocessing, sizing the
// symbol table, loading labels, then the pass loop with the given reuse budget. A budget of 0
// serves as the baseline that encodes every statement. If preprocessing or label loading fails, it
// returns the default PassRun, with outcome Failed and empty console and output, so both runs of a
// case still compare equal.
PassRun assemble(const std::string& source, std::size_t reuseBudget) {
    test::ScratchDirectory scratch;
    std::ofstream("prog.asm") << source;
    std::ostringstream console;
    AssemblyState state;
    state.diagnostics.out = &console;
    PassRun run;
    if (preprocessSource("prog.asm", state) != 0) return run;
    // The table is sized for every label line of the final stream plus the builtin symbols before
    // either set is added to it.
    state.symbols.allocate(*countLabelLines(FINAL_STREAM_NAME) + BUILTIN_SYMBOLS);
    state.symbols.addBuiltinSymbols();
    if (loadLabels(FINAL_STREAM_NAME, state.symbols, state.diagnostics) != LoadResult::Loaded)
        return run;
    RunOptions options;
    options.outputName = "prog.bin";
    const PassLoopResult result = runPassLoop(options, state, FINAL_STREAM_NAME, reuseBudget);
    run.console = console.str();
    const test::Bytes bytes = test::readBytes("prog.bin");
    run.output.assign(bytes.begin(), bytes.end());
    run.outcome = result.outcome;
    run.exitStatus = result.exitStatus;
    run.reused = result.reusedStatements;
    // Counts each "Pass " in the console text, searching from one past the previous hit, so "Pass
    // 1 … Pass 2" gives passes = 2.
    for (std::size_t at = run.console.find("Pass "); at != std::string::npos;
         at = run.console.find("Pass ", at + 1))
        ++run.passes;
    return run;
}

struct ReuseCase {
    const char* name;
    const char* source;
    bool reuses;  // some statement of a later pass should come from the record
};

// Each source uses something before it is defined (a forward label, equ, equr or fill count), so
// the first pass leaves values unknown and a later pass must encode again. A `reuses` of false
// only skips the reuse check; it does not require zero reuse.
const ReuseCase CASES[] = {
    {"forward branches",
     "start: addiu t0, t0, 1\n beq t0, t1, later\n lw t2, 8(sp)\n jal start\n"
     " bne t0, r0, start\n nop\nlater: jr ra\n sll t0, t1, 3\n",
     true},
    {"equ defined further down, used before and after",
     " addiu t0, r0, size\n ori t1, t1, size+1\n beqz r0, done\nsize equ 12\n addiu t2, t2, size\n"
     "done: nop\n",
     true},
    {"register arithmetic allowed only while something is unknown",
     " beq r0, r0, later\n addu t0, t1, t2+4\n addiu t0, t0, 1\nlater: nop\n", false},
    {"constant taken from the location counter, used before and after",
     " addiu t0, r0, here\n beqz r0, fwd\nhere equ pc+4\n addiu t3, r0, here\nfwd: jal here\n",
     true},
    {"register alias defined after its use",
     " addu t0, rr, t1\n beqz r0, end\nrr equr t2\n addu t0, rr, t1\nend: nop\n", true},
    {"fill whose count is known one pass late moves everything behind it",
     " beqz r0, last\ntop: addiu t0, t0, 1\n dcb fill, 0\nmid: addiu t1, t1, 2\n beq t0, t1, mid\n"
     " bne t0, t1, top\n"
     "fill equ 8\nlast: j mid\n jr ra\n",
     true},
    {"location counter read as a symbol",
     " beq r0, r0, far\n j pc+8\n addiu t0, r0, pc\n lui t1, pc\nfar: nop\n", true},
    {"statements without operands and with cop0 registers",
     " beqz r0, on\n nop\n eret\n mtc0 t0, status\n mfc0 t1, cause\non: sync\n nop\n", true},
    {"watch set only in the second pass, on a statement recorded in the first",
     " beqz r0, tail\n watch 8\n addiu t0, t0, 1\n addiu t1, t1, 1\ntail: nop\n", true},
    {"obj block and org",
     " beqz r0, out\n obj $80100000\ninner: nop\n jal inner\n objend\nout: j inner\n org $100\n"
     " addiu t0, t0, 1\n",
     true},
    {"circular definition stays irresolvable",
     " addiu t0, r0, a\n addiu t1, r0, b\na equ b+1\nb equ a+1\n", false},
    {"error in the second pass only",
     " beq r0, r0, x\n addiu t0, t0, 1\n addiu t0, t0, 70000+x\nx: nop\n", false},
};

TEST(PerfStatementReuse, SameRunAsEncodingEveryStatement) {
    for (const ReuseCase& c : CASES) {
        SCOPED_TRACE(c.name);
        const PassRun plain = assemble(c.source, 0);
        const PassRun reused = assemble(c.source, STATEMENT_REUSE_BUDGET);
        // With a single pass there is no earlier pass to reuse from, so the case would prove
        // nothing.
        ASSERT_GE(plain.passes, 2u) << plain.console;
        EXPECT_EQ(reused.console, plain.console);
        EXPECT_EQ(reused.output, plain.output);
        EXPECT_EQ(reused.outcome, plain.outcome);
        EXPECT_EQ(reused.exitStatus, plain.exitStatus);
        // A zero budget records nothing, so the baseline must report no reuse at all.
        EXPECT_EQ(plain.reused, 0u);
        if (c.reuses) {
            EXPECT_GT(reused.reused, 0u) << reused.console;
        }
    }
}

// Records whose value, kind or known flag changed since the statement was
// recorded: the statement is encoded again, as the encoder alone would. A
// statement with records that stay the same comes first, so the changed
// statement must be checked against its own records, not its neighbour's.
TEST(PerfStatementReuse, ChangedSymbolsEncodeAgain) {
    // The value, kind and known flag that `val` takes after each pass, so the second pass sees
    // records that differ from those of the first.
    struct Change {
        const char* name;
        std::uint32_t value;
        std::uint16_t kind;
        bool known;
    };
    const Change changes[] = {
        {"unchanged", 5, SYMBOL_VALUE, true},
        {"value", 6, SYMBOL_VALUE, true},
        {"kind", 5, SYMBOL_GPR, true},
        {"known", 5, SYMBOL_VALUE, false},
    };
    // The stable line refers to no symbol and sits at line index 0. The changed line follows it at
    // index 1.
    const std::string stable = " addu t1, t2, t3";
    const std::string line = " addiu t0, r0, val+1";
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        test::ScratchDirectory scratch;
        std::string bytes[2];
        std::uint32_t reused = 0;
        // Round 0 calls encodeLine directly and round 1 goes through StatementReuse. Both write a
        // freshly created out.bin in the same scratch directory, so their results can be compared.
        for (int withReuse = 0; withReuse < 2; ++withReuse) {
            std::ostringstream console;
            AssemblyState state;
            state.diagnostics.out = &console;
            // One slot beyond the builtins, for the single label `val`.
            state.symbols.allocate(BUILTIN_SYMBOLS + 1);
            state.symbols.addBuiltinSymbols();
            const std::uint32_t val = state.symbols.appendLabel("val");
            state.symbols[val].value = 5;
            state.symbols[val].known = true;
            ASSERT_TRUE(OutputFile::createEmpty("out.bin"));
            OutputFile output;
            ASSERT_TRUE(output.openExisting("out.bin"));
            StatementReuse reuse(STATEMENT_REUSE_BUDGET);
            std::string codes;
            // Pass 0 encodes and records both lines. Pass 1 runs after the change below, so it
            // either reuses a record or encodes again.
            for (int pass = 0; pass < 2; ++pass) {
                reuse.startPass();
                std::uint32_t pc = 0;
                std::uint32_t lineIndex = 0;
                for (const std::string* text : {&stable, &line}) {
                    const DiagnosticCode code =
                        withReuse ? reuse.encode(state, lineIndex, pc, *text, 1, output)
                                  : encodeLine(state, pc, *text, 1, output);
                    // The diagnostic code and the pc after each statement are logged, so a reused
                    // statement that advanced pc differently would show up as well as different
                    // bytes.
                    codes += std::to_string(code) + " " + std::to_string(pc) + ";";
                    ++lineIndex;
                }
                state.symbols[val].value = change.value;
                state.symbols[val].kind = change.kind;
                state.symbols[val].known = change.known;
            }
            ASSERT_TRUE(output.close());
            const test::Bytes written = test::readBytes("out.bin");
            // Logged codes and file bytes are compared as one string per round.
            bytes[withReuse] = codes + std::string(written.begin(), written.end());
            if (withReuse) reused = static_cast<std::uint32_t>(reuse.reuseCount());
        }
        EXPECT_EQ(bytes[1], bytes[0]);
        // Only the second pass can reuse. The stable line is always reused there; the val line is
        // reused only when nothing changed, giving 2 for "unchanged" and 1 for the other three
        // changes.
        EXPECT_EQ(reused, std::string(change.name) == "unchanged" ? 2u : 1u);
    }
}

// The forward branch to `end` forces a second pass over 200 distinct addiu lines. A budget of 1000
// runs out part way through them, while STATEMENT_REUSE_BUDGET covers them all.
TEST(PerfStatementReuse, RecordsStopAtTheBudget) {
    std::string source = " beqz r0, end\n";
    for (int i = 0; i < 200; ++i) source += " addiu t0, t1, " + std::to_string(i) + "\n";
    source += "end: jr ra\n";
    const PassRun plain = assemble(source, 0);
    const PassRun small = assemble(source, 1000);
    const PassRun full = assemble(source, STATEMENT_REUSE_BUDGET);
    EXPECT_EQ(small.console, plain.console);
    EXPECT_EQ(small.output, plain.output);
    EXPECT_EQ(full.output, plain.output);
    EXPECT_GT(small.reused, 0u);
    // A partial budget still reuses some statements, but fewer than the 200 addiu lines.
    EXPECT_LT(small.reused, 200u);
    EXPECT_EQ(full.reused, 201u);  // the addiu lines and the jr
}

}  // namespace
}  // namespace vortel
