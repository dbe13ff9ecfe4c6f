#!/usr/bin/env python3
"""Checks that the editors know the assembler's words: the mnemonics and directives of
the opcode table and the register names of the symbol table, no more and no fewer,
in the VS Code grammar and in the Vim syntax file.

Usage: check_word_lists.py <source tree>
"""
import json
import os
import re
import sys

ASSIGNMENTS = {"equ", "equr", "equne"}


def opcode_names(root):
    with open(os.path.join(root, "encoder/opcode_table.h")) as f:
        names = re.findall(r'^\s*\{"([a-z0-9]+) ",', f.read(), re.M)
    if len(names) != 124:
        sys.exit(f"expected 124 entries in encoder/opcode_table.h, read {len(names)}")
    return set(names)


def register_names(root):
    with open(os.path.join(root, "symbols/symbol_table.cpp")) as f:
        text = f.read()
    table = re.search(r"BUILTIN_REGISTER_NAMES\{(.*?)\};", text, re.S).group(1)
    names = re.findall(r'"([a-z0-9]+)"', re.sub(r"//.*", "", table))
    if len(names) != 106:
        sys.exit(f"expected 106 register names in symbols/symbol_table.cpp, read {len(names)}")
    return set(names[:74]), set(names[74:])


def alternatives(pattern):
    """The words of the first (?i:a|b|c) group of a pattern (none without one)."""
    found = re.search(r"\(\?i:([a-z0-9|]+)\)", pattern)
    return set(found.group(1).split("|")) if found else set()


def grammar_words(root):
    with open(os.path.join(root, "editors/vscode/syntaxes/vortel.tmLanguage.json")) as f:
        repository = json.load(f)["repository"]
    statement = set()
    for rule in repository["statement"]["patterns"]:
        statement |= alternatives(rule["match"])
    body = set()
    for rule in repository["body-words"]["patterns"]:
        body |= alternatives(rule["match"])
    by_scope = {rule["name"]: alternatives(rule["match"]) for rule in repository["register"]["patterns"]}
    return (statement, body, by_scope["variable.language.register.vortel"],
            by_scope["variable.language.register.cop0.vortel"])


def vim_words(root):
    with open(os.path.join(root, "editors/vim/syntax/vortel.vim")) as f:
        text = f.read()
    lists = {}
    for name, body in re.findall(r"let s:(\w+) = split\((.*?)\)\n", text, re.S):
        lists[name] = set(" ".join(re.findall(r"'([^']*)'", body)).split())
    statement = set().union(*(lists[n] for n in ("machine", "branch", "pseudo", "data", "control")))
    # The assignments are listed where the statement groups are made.
    statement |= set(re.search(r"\['vortelAssign', \[([^\]]*)\]\]", text).group(1).replace("'", "").replace(",", " ").split())
    return statement, lists["gpr"], lists["cop0"]


def compare(what, expected, actual, failures):
    if expected != actual:
        failures.append(f"{what}: missing {sorted(expected - actual)}, unknown {sorted(actual - expected)}")


def main():
    root = sys.argv[1]
    opcodes = opcode_names(root)
    gpr, cop0 = register_names(root)
    failures = []
    statement, body, grammar_gpr, grammar_cop0 = grammar_words(root)
    compare("VS Code statement words", opcodes | ASSIGNMENTS, statement, failures)
    compare("VS Code macro body words", opcodes | ASSIGNMENTS, body, failures)
    compare("VS Code registers", gpr, grammar_gpr, failures)
    compare("VS Code COP0 registers", cop0, grammar_cop0, failures)
    vim_statement, vim_gpr, vim_cop0 = vim_words(root)
    compare("Vim statement words", opcodes | ASSIGNMENTS, vim_statement, failures)
    compare("Vim registers", gpr, vim_gpr, failures)
    compare("Vim COP0 registers", cop0, vim_cop0, failures)
    for failure in failures:
        print(f"FAIL {failure}")
    if not failures:
        print(f"ok {len(opcodes)} mnemonics and directives, {len(gpr)} register names, {len(cop0)} COP0 names")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
