#!/usr/bin/env python3
"""Checks that the editors know the assembler's words: the mnemonics and directives of
the joined opcode table (the base table and the extension tables), the register names
of the symbol table and the extension's FPU, vector, vector control and RSP COP0
register names, no more and no fewer, in the VS Code grammar and in the Vim syntax
file.

Usage: check_word_lists.py <source tree>
"""
import json
import os
import re
import sys

ASSIGNMENTS = {"equ", "equr", "equne"}
RSP_ROWS_OF_CPU_WORDS = {"mfc0", "mtc0"}
# A row of an opcode table starts with its name and one blank; names may hold dots.
ROW_NAME = re.compile(r'^\s*\{"([a-z0-9.]+) ",', re.M)


def read(root, path):
    with open(os.path.join(root, path)) as f:
        return f.read()


def base_opcode_names(root):
    names = ROW_NAME.findall(read(root, "encoder/opcode_table.h"))
    if len(names) != 124:
        sys.exit(f"expected 124 entries in encoder/opcode_table.h, read {len(names)}")
    return names


def extension_table_names(root, path, table):
    """The names of one extension table, as many as its array declares."""
    text = read(root, path)
    found = re.search(r"std::array<OpcodeEntry, (\d+)> " + table + r"\{\{(.*?)\n\}\};", text, re.S)
    if not found:
        sys.exit(f"{path}: no table {table}")
    names = ROW_NAME.findall(found.group(2))
    if len(names) != int(found.group(1)):
        sys.exit(f"{path}: {table} declares {found.group(1)} entries, read {len(names)}")
    return names


def opcode_names(root):
    """The joined vocabulary: the tables that OPCODES joins, in their order."""
    joined = re.search(r"OPCODES\s*=\s*detail::joinTables\(([^)]*)\)", read(root, "encoder/opcode_table.h"))
    if not joined:
        sys.exit("encoder/opcode_table.h: OPCODES is no longer joinTables(...)")
    tables = [name.strip() for name in joined.group(1).split(",")]
    if tables != ["OPCODE_TABLE", "CPU_EXTENSION_TABLE", "FPU_TABLE", "RSP_TABLE"]:
        sys.exit(f"OPCODES joins {tables}: teach this test where the new tables are")
    names = base_opcode_names(root)
    names += extension_table_names(root, "encoder/cpu_extension_table.h", "CPU_EXTENSION_TABLE")
    names += extension_table_names(root, "encoder/fpu_table.h", "FPU_TABLE")
    if len(set(names)) != len(names):
        sys.exit("a name appears twice in the joined opcode tables")
    rsp = extension_table_names(root, "encoder/rsp_table.h", "RSP_TABLE")
    if len(set(rsp)) != len(rsp):
        sys.exit("a name appears twice in RSP_TABLE")
    # RSP mode gives mfc0 and mtc0 rows of their own; any other shared name is new.
    if set(rsp) & set(names) != RSP_ROWS_OF_CPU_WORDS:
        sys.exit(f"RSP_TABLE shares {sorted(set(rsp) & set(names))} with the other tables, "
                 f"expected {sorted(RSP_ROWS_OF_CPU_WORDS)}")
    return set(names) | set(rsp)


def register_names(root):
    text = read(root, "symbols/symbol_table.cpp")
    table = re.search(r"BUILTIN_REGISTER_NAMES\{(.*?)\};", text, re.S).group(1)
    names = re.findall(r'"([a-z0-9]+)"', re.sub(r"//.*", "", table))
    if len(names) != 106:
        sys.exit(f"expected 106 register names in symbols/symbol_table.cpp, read {len(names)}")
    return set(names[:74]), set(names[74:])


def named_registers(root, table):
    """The names of one table of named registers in encoder/extension_registers.cpp."""
    text = read(root, "encoder/extension_registers.cpp")
    found = re.search(r"std::array<NamedRegister, (\d+)> " + table + r"\{\{(.*?)\}\};", text, re.S)
    if not found:
        sys.exit(f"encoder/extension_registers.cpp: no table {table}")
    names = re.findall(r'\{"([a-z0-9_]+)",', found.group(2))
    if len(names) != int(found.group(1)):
        sys.exit(f"{table} declares {found.group(1)} names, read {len(names)}")
    return set(names)


def fpu_register_names(root):
    """f0 to f31, which fpuRegisterNumber reads without a table, and the named control
    registers."""
    return {f"f{number}" for number in range(32)}, named_registers(root, "FPU_CONTROL_REGISTERS")


def rsp_register_names(root):
    """v0 to v31 and v00 to v09, which vectorRegisterNumber reads as one or two digits
    without a table, the vector control registers and the RSP's COP0 registers."""
    vector = {f"v{number}" for number in range(32)} | {f"v0{number}" for number in range(10)}
    return (vector, named_registers(root, "VECTOR_CONTROL_REGISTERS"),
            named_registers(root, "RSP_COP0_REGISTERS"))


def alternatives(pattern):
    """The words of the first (?i:a|b|c) group of a pattern (none without one)."""
    found = re.search(r"\(\?i:((?:[a-z0-9_|]|\\\.)+)\)", pattern)
    return set(found.group(1).replace("\\.", ".").split("|")) if found else set()


def grammar_words(root):
    repository = json.loads(read(root, "editors/vscode/syntaxes/vortel.tmLanguage.json"))["repository"]
    # A statement is a match, or a region whose operands may hold FPU registers.
    statement = set()
    for rule in repository["statement"]["patterns"]:
        statement |= alternatives(rule.get("match") or rule["begin"])
    body = set()
    for rule in repository["body-words"]["patterns"]:
        body |= alternatives(rule["match"])
    by_scope = {}
    for group in ("register", "fpu-register", "fpu-control-register", "vector-register",
                  "vector-control-register", "rsp-cop0-register"):
        for rule in repository[group]["patterns"]:
            # A register with an element names the register in its first capture.
            scope = rule.get("name") or rule["captures"]["1"]["name"]
            by_scope[scope] = alternatives(rule["match"])
    # The general register before the comma of mfc2 and mtc2, where v0 and v1 are not
    # vector registers.
    moves = [rule for rule in repository["statement"]["patterns"]
             if alternatives(rule.get("begin", "")) == {"mfc2", "mtc2"}]
    first_operand = alternatives(moves[0]["patterns"][0]["match"]) if moves else set()
    return (statement, body, by_scope["variable.language.register.vortel"],
            by_scope["variable.language.register.cop0.vortel"],
            by_scope["variable.language.register.fpu.vortel"],
            by_scope["variable.language.register.fpu-control.vortel"],
            by_scope["variable.language.register.vector.vortel"],
            by_scope["variable.language.register.vector-control.vortel"],
            by_scope["variable.language.register.rsp-cop0.vortel"], first_operand)


def vim_words(root):
    text = read(root, "editors/vim/syntax/vortel.vim")
    lists = {}
    for name, body in re.findall(r"let s:(\w+) = split\((.*?)\)\n", text, re.S):
        lists[name] = set(" ".join(re.findall(r"'([^']*)'", body)).split())
    statement = set().union(*(lists.get(n, set()) for n in ("machine", "branch", "pseudo", "data", "control",
                                                 "fpu", "fpu_control", "fpu_pseudo", "float_data",
                                                 "cop0_move", "vector", "vector_move",
                                                 "vector_control")))
    # The assignments are listed where the statement groups are made.
    statement |= set(re.search(r"\['vortelAssign', \[([^\]]*)\]", text).group(1).replace("'", "").replace(",", " ").split())
    return (statement, lists["gpr"], lists["cop0"], lists["fpr"], lists["fcr"], lists.get("vr", set()),
            lists.get("vcr", set()), lists.get("rsp_cop0", set()))


def compare(what, expected, actual, failures):
    if expected != actual:
        failures.append(f"{what}: missing {sorted(expected - actual)}, unknown {sorted(actual - expected)}")


def main():
    root = sys.argv[1]
    opcodes = opcode_names(root)
    gpr, cop0 = register_names(root)
    fpr, fcr = fpu_register_names(root)
    vr, vcr, rsp_cop0 = rsp_register_names(root)
    failures = []
    (statement, body, grammar_gpr, grammar_cop0, grammar_fpr, grammar_fcr, grammar_vr, grammar_vcr,
     grammar_rsp_cop0, grammar_move_gpr) = grammar_words(root)
    compare("VS Code statement words", opcodes | ASSIGNMENTS, statement, failures)
    compare("VS Code macro body words", opcodes | ASSIGNMENTS, body, failures)
    compare("VS Code registers", gpr, grammar_gpr, failures)
    compare("VS Code COP0 registers", cop0, grammar_cop0, failures)
    compare("VS Code FPU registers", fpr, grammar_fpr, failures)
    compare("VS Code FPU control registers", fcr, grammar_fcr, failures)
    compare("VS Code vector registers", vr, grammar_vr, failures)
    compare("VS Code vector control registers", vcr, grammar_vcr, failures)
    compare("VS Code RSP COP0 registers", rsp_cop0, grammar_rsp_cop0, failures)
    compare("VS Code general registers that are vector register names (mfc2, mtc2)", gpr & vr,
            grammar_move_gpr, failures)
    vim_statement, vim_gpr, vim_cop0, vim_fpr, vim_fcr, vim_vr, vim_vcr, vim_rsp_cop0 = vim_words(root)
    compare("Vim statement words", opcodes | ASSIGNMENTS, vim_statement, failures)
    compare("Vim registers", gpr, vim_gpr, failures)
    compare("Vim COP0 registers", cop0, vim_cop0, failures)
    compare("Vim FPU registers", fpr, vim_fpr, failures)
    compare("Vim FPU control registers", fcr, vim_fcr, failures)
    compare("Vim vector registers", vr, vim_vr, failures)
    compare("Vim vector control registers", vcr, vim_vcr, failures)
    compare("Vim RSP COP0 registers", rsp_cop0, vim_rsp_cop0, failures)
    for failure in failures:
        print(f"FAIL {failure}")
    if not failures:
        print(f"ok {len(opcodes)} mnemonics and directives, {len(gpr)} register names, {len(cop0)} COP0 names, "
              f"{len(fpr)} FPU and {len(fcr)} FPU control names, {len(vr)} vector, {len(vcr)} vector "
              f"control and {len(rsp_cop0)} RSP COP0 names")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
