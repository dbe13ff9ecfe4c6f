#!/usr/bin/env python3
"""Checks that the editors know the assembler's words: the mnemonics and directives of
the joined opcode table (the base table and the extension tables), the register names
of the symbol table and the extension's FPU register names, no more and no fewer, in
the VS Code grammar and in the Vim syntax file.

Usage: check_word_lists.py <source tree>
"""
import json
import os
import re
import sys

ASSIGNMENTS = {"equ", "equr", "equne"}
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
    joined = re.search(r"OPCODES = detail::joinTables\(([^)]*)\)", read(root, "encoder/opcode_table.h"))
    tables = [name.strip() for name in joined.group(1).split(",")]
    if tables != ["OPCODE_TABLE", "CPU_EXTENSION_TABLE", "FPU_TABLE"]:
        sys.exit(f"OPCODES joins {tables}: teach this test where the new tables are")
    names = base_opcode_names(root)
    names += extension_table_names(root, "encoder/cpu_extension_table.h", "CPU_EXTENSION_TABLE")
    names += extension_table_names(root, "encoder/fpu_table.h", "FPU_TABLE")
    if len(set(names)) != len(names):
        sys.exit("a name appears twice in the joined opcode tables")
    return set(names)


def register_names(root):
    text = read(root, "symbols/symbol_table.cpp")
    table = re.search(r"BUILTIN_REGISTER_NAMES\{(.*?)\};", text, re.S).group(1)
    names = re.findall(r'"([a-z0-9]+)"', re.sub(r"//.*", "", table))
    if len(names) != 106:
        sys.exit(f"expected 106 register names in symbols/symbol_table.cpp, read {len(names)}")
    return set(names[:74]), set(names[74:])


def fpu_register_names(root):
    """f0 to f31, which fpuRegisterNumber reads without a table, and the named control
    registers of encoder/extension_registers.cpp."""
    text = read(root, "encoder/extension_registers.cpp")
    found = re.search(r"std::array<NamedRegister, (\d+)> FPU_CONTROL_REGISTERS\{\{(.*?)\}\};", text, re.S)
    control = re.findall(r'\{"([a-z0-9]+)",', found.group(2))
    if len(control) != int(found.group(1)):
        sys.exit(f"FPU_CONTROL_REGISTERS declares {found.group(1)} names, read {len(control)}")
    return {f"f{number}" for number in range(32)}, set(control)


def alternatives(pattern):
    """The words of the first (?i:a|b|c) group of a pattern (none without one)."""
    found = re.search(r"\(\?i:((?:[a-z0-9|]|\\\.)+)\)", pattern)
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
    for group in ("register", "fpu-register", "fpu-control-register"):
        for rule in repository[group]["patterns"]:
            by_scope[rule["name"]] = alternatives(rule["match"])
    return (statement, body, by_scope["variable.language.register.vortel"],
            by_scope["variable.language.register.cop0.vortel"],
            by_scope["variable.language.register.fpu.vortel"],
            by_scope["variable.language.register.fpu-control.vortel"])


def vim_words(root):
    text = read(root, "editors/vim/syntax/vortel.vim")
    lists = {}
    for name, body in re.findall(r"let s:(\w+) = split\((.*?)\)\n", text, re.S):
        lists[name] = set(" ".join(re.findall(r"'([^']*)'", body)).split())
    statement = set().union(*(lists[n] for n in ("machine", "branch", "pseudo", "data", "control",
                                                 "fpu", "fpu_control", "fpu_pseudo", "float_data")))
    # The assignments are listed where the statement groups are made.
    statement |= set(re.search(r"\['vortelAssign', \[([^\]]*)\]", text).group(1).replace("'", "").replace(",", " ").split())
    return statement, lists["gpr"], lists["cop0"], lists["fpr"], lists["fcr"]


def compare(what, expected, actual, failures):
    if expected != actual:
        failures.append(f"{what}: missing {sorted(expected - actual)}, unknown {sorted(actual - expected)}")


def main():
    root = sys.argv[1]
    opcodes = opcode_names(root)
    gpr, cop0 = register_names(root)
    fpr, fcr = fpu_register_names(root)
    failures = []
    statement, body, grammar_gpr, grammar_cop0, grammar_fpr, grammar_fcr = grammar_words(root)
    compare("VS Code statement words", opcodes | ASSIGNMENTS, statement, failures)
    compare("VS Code macro body words", opcodes | ASSIGNMENTS, body, failures)
    compare("VS Code registers", gpr, grammar_gpr, failures)
    compare("VS Code COP0 registers", cop0, grammar_cop0, failures)
    compare("VS Code FPU registers", fpr, grammar_fpr, failures)
    compare("VS Code FPU control registers", fcr, grammar_fcr, failures)
    vim_statement, vim_gpr, vim_cop0, vim_fpr, vim_fcr = vim_words(root)
    compare("Vim statement words", opcodes | ASSIGNMENTS, vim_statement, failures)
    compare("Vim registers", gpr, vim_gpr, failures)
    compare("Vim COP0 registers", cop0, vim_cop0, failures)
    compare("Vim FPU registers", fpr, vim_fpr, failures)
    compare("Vim FPU control registers", fcr, vim_fcr, failures)
    for failure in failures:
        print(f"FAIL {failure}")
    if not failures:
        print(f"ok {len(opcodes)} mnemonics and directives, {len(gpr)} register names, {len(cop0)} COP0 names, "
              f"{len(fpr)} FPU and {len(fcr)} FPU control names")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
