#!/usr/bin/env python3
"""Writes one large, realistic program three ways that must assemble to the same bytes.

  <out>/plain.asm        vortel's language, one file
  <out>/gnu.s            GNU as syntax (MIPS, big-endian, .set noreorder/noat/gp=64)
  <out>/macro/main.asm   vortel's language again, split into included parts and
                         written with parameterised #define macros whose bodies
                         name other macros, so expansion needs several sweeps

The mix follows what homebrew code looks like: mostly ALU and immediate
instructions, loads and stores with offset(base), branches to nearby labels both
ways, jal/j anywhere, data lists and jump tables, equ constants, one label per ten
lines, comments and blank lines. Everything is drawn from a seeded generator, so a
given line count always gives the same program.
"""

import argparse
import os
import random

GPR = ["zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5",
       "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1",
       "gp", "sp", "s8", "ra"]
# Registers the generated code writes and reads; at, k0, k1 and ra are left alone
# as real code would.
WORK_REGS = [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
             24, 25, 30]
BASE_REGS = [29, 28, 4, 5, 16, 17, 8]

ALU3 = ["addu", "subu", "and", "or", "xor", "nor", "slt", "sltu", "daddu", "dsubu", "add",
        "sub", "dadd", "dsub"]
SHIFT_V = ["sllv", "srlv", "srav", "dsllv", "dsrlv", "dsrav"]
SHIFT_I = ["sll", "srl", "sra", "dsll", "dsrl", "dsra", "dsll32", "dsrl32", "dsra32"]
SIGNED_IMM = ["addiu", "daddiu", "slti", "sltiu", "addi", "daddi"]
UNSIGNED_IMM = ["andi", "ori", "xori"]
MULDIV = ["mult", "multu", "dmult", "dmultu", "div", "divu", "ddiv"]
# (mnemonic, alignment of the offset)
LOAD_STORE = [("lw", 4), ("sw", 4), ("lh", 2), ("lhu", 2), ("sh", 2), ("lb", 1), ("lbu", 1),
              ("sb", 1), ("ld", 8), ("sd", 8), ("lwu", 4), ("lwl", 1), ("lwr", 1), ("swl", 1),
              ("swr", 1)]
BRANCH2 = ["beq", "bne", "beql", "bnel"]
BRANCH1 = ["bgez", "bltz", "blez", "bgtz", "bgezl", "bltzl", "blezl", "bgtzl"]
BRANCH_LINK = ["bgezal", "bltzal"]
BRANCH_ZERO = {"beqz": "beq", "bnez": "bne", "beqzl": "beql", "bnezl": "bnel"}

LINES_PER_LABEL = 10


def gnu_reg(number):
    return "$" + str(number)


class Program:
    """Neutral statements, each rendered for vortel, for GNU and through macros."""

    def __init__(self, lines, seed):
        self.rng = random.Random(seed)
        self.target_lines = lines
        self.label_count = max(2, lines // LINES_PER_LABEL)
        self.constants = []  # (name, value) defined so far
        # Each entry: (ours, gnu, macro) texts; macro may hold several lines.
        self.lines = []

    def reg(self):
        return self.rng.choice(WORK_REGS)

    # ---- statements ----------------------------------------------------------

    def alu(self):
        r = self.rng.random()
        d, s, t = self.reg(), self.reg(), self.reg()
        if r < 0.30:
            op = self.rng.choice(ALU3)
            if op in ("slt", "sltu") or self.rng.random() < 0.8:
                ours = f"{op} {GPR[d]}, {GPR[s]}, {GPR[t]}"
            else:  # the short form repeats the destination
                ours = f"{op} {GPR[d]}, {GPR[t]}"
                s = d
            gnu = f"{op} {gnu_reg(d)}, {gnu_reg(s)}, {gnu_reg(t)}"
            macro = f"QRR3({op},{GPR[d]},{GPR[s]},{GPR[t]})"
            if op == "addu":
                macro = f"QADU({GPR[d]},{GPR[s]},{GPR[t]})"
            return ours, gnu, macro
        if r < 0.38:
            op = self.rng.choice(SHIFT_V)
            text = f"{op} {GPR[d]}, {GPR[t]}, {GPR[s]}"
            return text, f"{op} {gnu_reg(d)}, {gnu_reg(t)}, {gnu_reg(s)}", \
                f"QRR3({op},{GPR[d]},{GPR[t]},{GPR[s]})"
        if r < 0.50:
            op, sa = self.rng.choice(SHIFT_I), self.rng.randrange(32)
            return (f"{op} {GPR[d]}, {GPR[t]}, {sa}", f"{op} {gnu_reg(d)}, {gnu_reg(t)}, {sa}",
                    f"QRI3({op},{GPR[d]},{GPR[t]},{sa})")
        if r < 0.78:
            return self.signed_immediate(d, s)
        if r < 0.88:
            op, value = self.rng.choice(UNSIGNED_IMM), self.rng.randrange(0x10000)
            return (f"{op} {GPR[d]}, {GPR[s]}, 0x{value:x}",
                    f"{op} {gnu_reg(d)}, {gnu_reg(s)}, 0x{value:x}",
                    f"QRI3({op},{GPR[d]},{GPR[s]},0x{value:x})")
        if r < 0.92:
            value = self.rng.randrange(0x10000)
            return (f"lui {GPR[d]}, 0x{value:x}", f"lui {gnu_reg(d)}, 0x{value:x}",
                    f"QLUI({GPR[d]},0x{value:x})")
        if r < 0.95:
            return self.multiply_divide(s, t)
        if r < 0.975:
            return self.pseudo(d, s)
        op = self.rng.choice(["mfhi", "mflo"])
        return f"{op} {GPR[d]}", f"{op} {gnu_reg(d)}", f"{op} {GPR[d]}"

    def signed_immediate(self, d, s):
        op = self.rng.choice(SIGNED_IMM)
        if self.constants and self.rng.random() < 0.3:
            name, _ = self.rng.choice(self.constants[-64:])
            value_text = name
        else:
            value_text = str(self.rng.randrange(-32768, 32768))
        ours = f"{op} {GPR[d]}, {GPR[s]}, {value_text}"
        gnu = f"{op} {gnu_reg(d)}, {gnu_reg(s)}, {value_text}"
        macro = f"QRI3({op},{GPR[d]},{GPR[s]},{value_text})"
        if op == "addiu" and d == s:
            macro = f"QINC({GPR[d]},{value_text})"
        return ours, gnu, macro

    def multiply_divide(self, s, t):
        op = self.rng.choice(MULDIV)
        ours = f"{op} {GPR[s]}, {GPR[t]}"
        # Two operands would make GNU expand div into a checked macro.
        gnu_first = "$0, " if op in ("div", "divu", "ddiv") else ""
        return ours, f"{op} {gnu_first}{gnu_reg(s)}, {gnu_reg(t)}", ours

    def pseudo(self, d, s):
        r = self.rng.random()
        if r < 0.4:
            return (f"move {GPR[d]}, {GPR[s]}", f"add {gnu_reg(d)}, $0, {gnu_reg(s)}",
                    f"QMOV({GPR[d]},{GPR[s]})")
        if r < 0.8:
            value = self.rng.choice([self.rng.randrange(0x8000), self.rng.randrange(0x8000, 0x10000),
                                     self.rng.randrange(0x10000, 1 << 32)])
            low = value & 0xFFFF
            if value <= 0x7FFF:
                gnu = f"addiu {gnu_reg(d)}, $0, {value}"
            elif value <= 0xFFFF:
                gnu = f"ori {gnu_reg(d)}, $0, 0x{value:x}"
            else:
                gnu = f"addiu {gnu_reg(d)}, $0, {low - 0x10000 if low & 0x8000 else low}"
            return f"li {GPR[d]}, 0x{value:x}", gnu, f"li {GPR[d]}, 0x{value:x}"
        value = self.rng.randrange(1 << 32)
        ours = f"la {GPR[d]}, 0x{value:x}"
        gnu = (f"lui {gnu_reg(d)}, 0x{value >> 16:x}\n"
               f"    ori {gnu_reg(d)}, {gnu_reg(d)}, 0x{value & 0xFFFF:x}")
        macro = f"QLA2({GPR[d]},0x{value >> 16:x},0x{value & 0xFFFF:x})"
        return ours, gnu, macro

    def load_store(self):
        op, align = self.rng.choice(LOAD_STORE)
        t, base = self.reg(), self.rng.choice(BASE_REGS)
        offset = self.rng.randrange(-2048, 2048) * align
        if self.rng.random() < 0.05:
            return (f"{op} {GPR[t]}, ({GPR[base]})", f"{op} {gnu_reg(t)}, 0({gnu_reg(base)})",
                    f"{op} {GPR[t]}, ({GPR[base]})")
        ours = f"{op} {GPR[t]}, {offset}({GPR[base]})"
        gnu = f"{op} {gnu_reg(t)}, {offset}({gnu_reg(base)})"
        macro = f"QMEM({op},{GPR[t]},{offset},{GPR[base]})"
        if op == "sw" and base == 29:
            macro = f"QPSH({GPR[t]},{offset})"
        return ours, gnu, macro

    def nearby_label(self, current):
        for _ in range(8):
            target = current + self.rng.randint(-20, 20)
            if 0 <= target < self.label_count:
                return target
        return min(max(current, 0), self.label_count - 1)

    def branch(self, current):
        target = f"l_{self.nearby_label(current)}"
        r = self.rng.random()
        s, t = self.reg(), self.reg()
        if r < 0.5:
            op = self.rng.choice(BRANCH2)
            return (f"{op} {GPR[s]}, {GPR[t]}, {target}",
                    f"{op} {gnu_reg(s)}, {gnu_reg(t)}, {target}",
                    f"QBR2({op},{GPR[s]},{GPR[t]},{target})")
        if r < 0.7:
            op = self.rng.choice(list(BRANCH_ZERO))
            return (f"{op} {GPR[s]}, {target}", f"{BRANCH_ZERO[op]} {gnu_reg(s)}, $0, {target}",
                    f"{op} {GPR[s]}, {target}")
        op = self.rng.choice(BRANCH1 + BRANCH_LINK)
        return (f"{op} {GPR[s]}, {target}", f"{op} {gnu_reg(s)}, {target}",
                f"QBR1({op},{GPR[s]},{target})")

    def jump(self):
        r = self.rng.random()
        if r < 0.8:
            op, target = self.rng.choice(["jal", "j"]), f"l_{self.rng.randrange(self.label_count)}"
            return f"{op} {target}", f"{op} {target}", f"QJMP({op},{target})"
        if r < 0.9:
            return "jr ra", "jr $31", "jr ra"
        s, d = self.reg(), 31
        return f"jalr {GPR[s]}, {GPR[d]}", f"jalr {gnu_reg(d)}, {gnu_reg(s)}", \
            f"jalr {GPR[s]}, {GPR[d]}"

    def data(self, current):
        r = self.rng.random()
        if r < 0.35:  # a jump table
            targets = [f"l_{self.nearby_label(current)}" for _ in range(self.rng.randint(2, 8))]
            text = ", ".join(targets)
            rest = "".join(", " + target for target in targets[1:])
            return f"dw {text}", f".word {text}", f"QTAB({targets[0]}){rest}"
        if r < 0.6:
            values = [str(self.rng.randrange(1 << 32)) for _ in range(self.rng.randint(1, 8))]
            if self.constants and self.rng.random() < 0.5:
                values.append(self.rng.choice(self.constants[-64:])[0])
            text = ", ".join(values)
            return f"dw {text}", f".word {text}", f"dw {text}"
        if r < 0.75:
            values = [str(self.rng.randrange(0x10000)) for _ in range(2 * self.rng.randint(1, 6))]
            text = ", ".join(values)
            return f"dh {text}", f".half {text}", f"dh {text}"
        if r < 0.9:
            values = [str(self.rng.randrange(256)) for _ in range(4 * self.rng.randint(1, 4))]
            text = ", ".join(values)
            return f"db {text}", f".byte {text}", f"db {text}"
        if r < 0.96:
            letters = "abcdefghijklmnopqrstuvwxyz .,!"
            text = "".join(self.rng.choice(letters) for _ in range(4 * self.rng.randint(1, 6)))
            return f'db "{text}"', f'.ascii "{text}"', f'db "{text}"'
        count, value = 4 * self.rng.randint(1, 16), self.rng.randrange(256)
        return f"dcb {count}, {value}", f".fill {count}, 1, {value}", f"QFIL({count},{value})"

    def constant(self):
        name = f"c_{len(self.constants)}"
        value = self.rng.randrange(-32768, 32768)
        self.constants.append((name, value))
        return f"{name} equ {value}", f"{name} = {value}", f"{name} equ {value}"

    # ---- the whole program ---------------------------------------------------

    def statement(self, current):
        r = self.rng.random()
        if r < 0.60:
            return self.alu()
        if r < 0.75:
            return self.load_store()
        if r < 0.85:
            return self.branch(current)
        if r < 0.90:
            return self.jump()
        if r < 0.95:
            return self.data(current)
        if r < 0.955:
            return self.constant()
        return None

    def build(self):
        label = 0
        for number in range(self.target_lines):
            if number % LINES_PER_LABEL == 0 and label < self.label_count:
                name = f"l_{label}"
                label += 1
                if self.rng.random() < 0.5:
                    self.lines.append((f"{name}:", f"{name}:", f"{name}:"))
                    continue
                ours, gnu, macro = self.alu()
                self.lines.append((f"{name}: {ours}", f"{name}: {gnu}", f"{name}: {macro}"))
                continue
            made = self.statement(label - 1)
            if made is None:
                if self.rng.random() < 0.5:
                    self.lines.append(("", "", ""))
                else:
                    note = f"block {label}, line {number}"
                    self.lines.append((f"; {note}", f"# {note}", f"; {note}"))
                continue
            ours, gnu, macro = made
            if self.rng.random() < 0.1 and not ours.startswith("c_"):
                ours, gnu, macro = ours + " ; note", gnu + " # note", macro + " ; note"
            indent = "" if ours.startswith("c_") else "    "  # an equ needs its label
            self.lines.append((indent + ours, indent + gnu, indent + macro))
        # Labels that the line count left without a line of their own.
        while label < self.label_count:
            name = f"l_{label}"
            label += 1
            self.lines.append((f"{name}:", f"{name}:", f"{name}:"))


MACRO_DEFINITIONS = """\
; Macros for the benchmark program. Names are four capitals each, so none holds
; another and none occurs in the lower-case code.
#define QRR3(QOP,QRD,QRS,QRT) QOP QRD, QRS, QRT
#define QRI3(QOP,QRD,QRS,QIM) QOP QRD, QRS, QIM
#define QLUI(QRD,QIM) QRI2(lui,QRD,QIM)
#define QRI2(QOP,QRD,QIM) QOP QRD, QIM
#define QADU(QRD,QRS,QRT) QRR3(addu,QRD,QRS,QRT)
#define QINC(QRD,QIM) QRI3(addiu,QRD,QRD,QIM)
#define QMOV(QRD,QRS) QCPY(QRD,QRS)
#define QCPY(QRD,QRS) move QRD, QRS
#define QMEM(QOP,QRT,QOF,QBS) QOP QRT, QOF(QBS)
#define QPSH(QRT,QOF) QMEM(sw,QRT,QOF,QSTK)
#define QSTK sp
#define QBR2(QOP,QRS,QRT,QTG) QOP QRS, QRT, QTG
#define QBR1(QOP,QRS,QTG) QOP QRS, QTG
#define QJMP(QOP,QTG) QOP QTG
#define QTAB(QLS) dw QLS
#define QFIL(QCT,QVL) QFL2(QCT,QVL)
#define QLA2(QRD,QHI,QLO) QLUI(QRD,QHI)\\
    QRI3(ori,QRD,QRD,QLO)
#define QFL2(QCT,QVL) dcb QCT, QVL
"""


def statement_size(ours):
    """Bytes that one line of the plain program assembles to."""
    if '"' in ours:  # db "text", possibly with a comment after it
        return ours.rindex('"') - ours.index('"') - 1
    text = ours.split(";")[0].strip()
    if ":" in text:
        text = text.split(":", 1)[1].strip()
    if not text or " equ " in text:
        return 0
    word, _, operands = text.partition(" ")
    items = operands.split(", ")
    if word == "db":
        return len(items)
    sizes = {"dw": 4 * len(items), "dh": 2 * len(items), "la": 8}
    if word == "dcb":
        return int(items[0])
    return sizes.get(word, 4)


def pad_to_sixteen(program):
    """GNU as rounds .text up to 16 bytes; both programs end with the same padding."""
    total = sum(statement_size(ours) for ours, _, _ in program.lines)
    pad = -total % 16
    if pad:
        program.lines.append((f"    dcb {pad}, 0", f"    .fill {pad}, 1, 0", f"    dcb {pad}, 0"))


def split_parts(lines, parts):
    size = max(1, -(-len(lines) // parts))
    return [lines[i:i + size] for i in range(0, len(lines), size)]


def write_program(program, out_dir, parts):
    os.makedirs(os.path.join(out_dir, "macro"), exist_ok=True)
    with open(os.path.join(out_dir, "plain.asm"), "w") as plain:
        for ours, _, _ in program.lines:
            plain.write(ours + "\n")
    with open(os.path.join(out_dir, "gnu.s"), "w") as gnu:
        gnu.write("    .set noreorder\n    .set noat\n    .set nomacro\n    .set gp=64\n"
                  "    .text\n")
        for _, text, _ in program.lines:
            gnu.write(text + "\n")
    macro_dir = os.path.join(out_dir, "macro")
    with open(os.path.join(macro_dir, "macros.inc"), "w") as macros:
        macros.write(MACRO_DEFINITIONS)
    with open(os.path.join(macro_dir, "main.asm"), "w") as main:
        main.write("; The benchmark program, in parts, through macros.\n#imacros macros.inc\n")
        for index, chunk in enumerate(split_parts(program.lines, parts)):
            name = f"part{index:03d}.asm"
            main.write(f"#include {name}\n")
            with open(os.path.join(macro_dir, name), "w") as part:
                for _, _, macro in chunk:
                    part.write(macro + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, required=True, help="lines of the plain program")
    parser.add_argument("--out", required=True, help="directory to write into")
    parser.add_argument("--seed", type=int, default=64, help="seed of the generator")
    parser.add_argument("--parts", type=int, default=0,
                        help="included parts of the macro variant (default: one per 10k lines)")
    args = parser.parse_args()
    program = Program(args.lines, args.seed)
    program.build()
    pad_to_sixteen(program)
    parts = args.parts or max(1, args.lines // 10000)
    write_program(program, args.out, parts)


if __name__ == "__main__":
    main()
