#!/usr/bin/env python3
"""Assembles the examples of a Markdown document and checks what the document says they give.

The examples are fenced blocks, read in document order. The first word after the
fence says what a block is; words of the form key=value may follow it:

  ```asm               the source of a new example, saved as prog.asm
  ```asm file=NAME     an input file for the next example (an include, say)
  ```text file=NAME    the same for any other input file (incbin data)
  ```hex               the bytes that the example leaves in prog.bin, in hexadecimal
  ```hex expect=NAME   the same for another file the run writes
  ```text expect=NAME  the text of a file the run writes (a label header file)
  ```console           a shell transcript of the example's run:
                         $ vortel prog -h       the command (vortel, vortel-lint or tarnwick;
                                                vortel-lint's standard error is its output)
                         ...                    any number of lines of output
                         other lines            the program's output, line for line
                         $ echo $?              then a line with the exit status
                       With no console block the example runs as "vortel prog" and
                       must end with status 0.

  ```KIND source=PATH  a copy of the file PATH of the source tree (relative to the
                       document's folder), shown in the document: it must equal
                       the file, which the tests use. Not an example itself.

Blocks of other kinds (sh, plain text) are left alone. Each example runs in a fresh
directory with the programs of --bin. The elapsed time in the statistics lines is
the one thing that may differ from the document.

Usage: check_examples.py --bin BUILD/bin DOCUMENT.md
"""
import argparse
import difflib
import os
import re
import shlex
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 60
FENCE = re.compile(r"^```(\S*)(.*)$")
TIME_PATTERNS = [
    (re.compile(r" lines assembled in [^ ]+ seconds into "), " lines assembled in <T> seconds into "),
    (re.compile(r"^That's really fast!$"), "That's <RATE>"),
    (re.compile(r"^That's [^ ]+ lines or [^ ]+ bytes per second\.$"), "That's <RATE>"),
]


class Example:
    def __init__(self, source, line, inputs):
        self.source = source
        self.line = line
        self.inputs = inputs  # name -> bytes
        self.expected_files = {}  # name -> bytes
        self.command = None
        self.expected_output = None
        self.expected_status = 0


def read_blocks(path):
    """Yields (kind, attributes, text, line number) for every fenced block."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    index = 0
    while index < len(lines):
        match = FENCE.match(lines[index])
        if not match:
            index += 1
            continue
        start = index + 1
        kind = match.group(1)
        attributes = dict(word.split("=", 1) for word in match.group(2).split() if "=" in word)
        index = start
        while index < len(lines) and not lines[index].startswith("```"):
            index += 1
        yield kind, attributes, "\n".join(lines[start:index]) + "\n", start
        index += 1


def parse_hex(text):
    return bytes(int(word, 16) for word in text.split())


def parse_transcript(example, text, line):
    lines = text.rstrip("\n").split("\n")
    if not lines or not lines[0].startswith("$ "):
        raise ValueError(f"line {line}: a console block starts with a command")
    example.command = shlex.split(lines[0][2:])
    output = []
    status = 0
    rest = lines[1:]
    for position, text_line in enumerate(rest):
        if text_line == "$ echo $?":
            status = int(rest[position + 1])
            break
        output.append(text_line)
    example.expected_output = output
    example.expected_status = status


def check_source_copy(document, attributes, text, line):
    """Problems of a block that shows a file of the tree: it must be that file, byte for byte."""
    path = os.path.join(os.path.dirname(os.path.abspath(document)), attributes["source"])
    try:
        with open(path, encoding="utf-8") as f:
            actual = f.read()
    except OSError as error:
        return [f"line {line}: {attributes['source']}: {error.strerror}"]
    if actual == text:
        return []
    diff = difflib.unified_diff(text.splitlines(), actual.splitlines(), "document",
                                attributes["source"], lineterm="")
    return [f"line {line}: the block differs from {attributes['source']}:\n" + "\n".join(diff)]


def collect_examples(path, copy_problems):
    examples = []
    pending_inputs = {}
    for kind, attributes, text, line in read_blocks(path):
        if "source" in attributes:
            copy_problems.extend(check_source_copy(path, attributes, text, line))
        elif kind in ("asm", "text") and "file" in attributes:
            pending_inputs[attributes["file"]] = text.encode()
        elif kind == "asm":
            examples.append(Example(text.encode(), line, pending_inputs))
            pending_inputs = {}
        elif kind in ("hex", "console") or (kind == "text" and "expect" in attributes):
            if not examples:
                raise ValueError(f"line {line}: a {kind} block before any example")
            example = examples[-1]
            if kind == "console":
                parse_transcript(example, text, line)
            elif kind == "hex":
                example.expected_files[attributes.get("expect", "prog.bin")] = parse_hex(text)
            else:
                example.expected_files[attributes["expect"]] = text.encode()
    if pending_inputs:
        raise ValueError(f"{path}: input files after the last example")
    return examples


def mask(line):
    for pattern, replacement in TIME_PATTERNS:
        line = pattern.sub(replacement, line)
    return line


def output_matches(expected, actual):
    """Expected lines in order; "..." stands for any number of lines."""
    expected = [mask(line) for line in expected]
    actual = [mask(line) for line in actual]

    def match(e, a):
        if e == len(expected):
            return a == len(actual)
        if expected[e] == "...":
            return any(match(e + 1, skip) for skip in range(a, len(actual) + 1))
        return a < len(actual) and expected[e] == actual[a] and match(e + 1, a + 1)

    return match(0, 0)


def run_example(example, bin_dir):
    problems = []
    with tempfile.TemporaryDirectory(prefix="manual-") as work:
        with open(os.path.join(work, "prog.asm"), "wb") as f:
            f.write(example.source)
        for name, data in example.inputs.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        command = example.command or ["vortel", "prog"]
        if command[0] not in ("vortel", "vortel-lint", "tarnwick"):
            return [f"unknown program {command[0]}"]
        command = [os.path.join(bin_dir, command[0])] + command[1:]
        run = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=TIMEOUT_SECONDS)
        stdout = run.stdout.decode("latin-1")
        # vortel-lint reports on standard error, as compilers do.
        if command[0].endswith("vortel-lint"):
            stdout = run.stderr.decode("latin-1") + stdout
        actual_lines = stdout.split("\n")
        if actual_lines and actual_lines[-1] == "":
            actual_lines.pop()
        if run.returncode != example.expected_status:
            problems.append(f"exit status {run.returncode}, the document says "
                            f"{example.expected_status}")
        if example.expected_output is not None and not output_matches(example.expected_output,
                                                                      actual_lines):
            problems.append("output differs from the document:\n--- document\n" +
                            "\n".join(example.expected_output) + "\n--- program\n" + stdout)
        for name, expected in example.expected_files.items():
            path = os.path.join(work, name)
            if not os.path.exists(path):
                problems.append(f"{name} was not written")
                continue
            with open(path, "rb") as f:
                actual = f.read()
            if actual != expected:
                problems.append(f"{name} differs from the document:\n  document: "
                                f"{expected.hex(' ')}\n  program:  {actual.hex(' ')}")
        if problems and run.stderr:
            problems.append("standard error:\n" + run.stderr.decode("latin-1"))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("document")
    arguments = parser.parse_args()
    copy_problems = []
    examples = collect_examples(arguments.document, copy_problems)
    if not examples:
        print(f"{arguments.document}: no examples found")
        return 1
    for problem in copy_problems:
        print(f"FAIL {arguments.document}: " + problem.replace("\n", "\n  "))
    failed = 0
    for example in examples:
        problems = run_example(example, os.path.abspath(arguments.bin))
        if problems:
            failed += 1
            print(f"FAIL {arguments.document}:{example.line}")
            for problem in problems:
                print("  " + problem.replace("\n", "\n  "))
    print(f"{len(examples) - failed} passed, {failed} failed")
    if copy_problems:
        print(f"blocks that differ from the files they show: {len(copy_problems)}")
    return 1 if failed or copy_problems else 0


if __name__ == "__main__":
    sys.exit(main())
