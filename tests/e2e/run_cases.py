#!/usr/bin/env python3
"""Runs end-to-end cases: the real program in a fresh directory, compared byte for byte.

A case is a folder:
  cmd               one line: the program (vortel or tarnwick) and its arguments
  stdin             optional: what the program reads on standard input (default: nothing)
  setup.sh          optional: run with bash in the work directory before the program
                    (WORK, PROGDIR and CASE_DIR are set), for conditions a file cannot hold
  progdir/          optional: files placed beside the program (it always runs from a
                    scratch folder of its own, never from BUILD/bin)
  expected/stdout   expected standard output (elapsed times are masked)
  expected/stderr   optional: expected standard error
  expected/status   expected exit status
  expected/files/   every file the run creates or changes in the work directory
Everything else in the folder is copied into the work directory as input.

Usage: run_cases.py --bin BUILD/bin [--update] CASE...
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

CASE_CONTROL = {"cmd", "stdin", "setup.sh", "progdir", "expected"}
TIMEOUT_SECONDS = 120

# The elapsed time is the one thing a run may not repeat exactly.
TIME_PATTERNS = [
    (re.compile(rb" lines assembled in [^ ]+ seconds into "), b" lines assembled in <T> seconds into "),
    (re.compile(rb"That's really fast!\n"), b"That's <RATE>\n"),
    (re.compile(rb"That's [^ ]+ lines or [^ ]+ bytes per second\.\n"), b"That's <RATE>\n"),
]


def mask(data):
    for pattern, replacement in TIME_PATTERNS:
        data = pattern.sub(replacement, data)
    return data


def read_tree(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    files[os.path.relpath(path, root)] = f.read()
    return files


def copy_inputs(case, work):
    for name in os.listdir(case):
        if name in CASE_CONTROL:
            continue
        source = os.path.join(case, name)
        target = os.path.join(work, name)
        if os.path.isdir(source):
            shutil.copytree(source, target)
        else:
            shutil.copy2(source, target)


def describe_binary_difference(name, expected, actual):
    lines = [f"--- {name}: expected {len(expected)} bytes, got {len(actual)} bytes"]
    for offset in range(min(len(expected), len(actual))):
        if expected[offset] != actual[offset]:
            start = offset - offset % 16
            lines.append(f"first difference at offset 0x{offset:x}")
            lines.append("expected: " + expected[start:start + 32].hex(" "))
            lines.append("actual:   " + actual[start:start + 32].hex(" "))
            break
    return "\n".join(lines)


def text_diff(name, expected, actual):
    return "".join(difflib.unified_diff(
        expected.decode("latin-1").splitlines(True), actual.decode("latin-1").splitlines(True),
        f"expected/{name}", f"actual/{name}"))


def run_case(case, bin_dir, update):
    with open(os.path.join(case, "cmd")) as f:
        words = shlex.split(f.readline())
    program, arguments = words[0], words[1:]
    stdin_path = os.path.join(case, "stdin")
    stdin_data = open(stdin_path, "rb").read() if os.path.exists(stdin_path) else b""

    with tempfile.TemporaryDirectory(prefix="e2e-") as scratch:
        work = os.path.join(scratch, "work")
        progdir = os.path.join(scratch, "progdir")
        os.mkdir(work)
        os.mkdir(progdir)
        case_progdir = os.path.join(case, "progdir")
        if os.path.isdir(case_progdir):
            shutil.copytree(case_progdir, progdir, dirs_exist_ok=True)
        # Always from a folder of its own: the build puts a boot header beside vortel,
        # which only a case's progdir/ may provide.
        shutil.copy2(os.path.join(bin_dir, program), progdir)
        executable = os.path.join(progdir, program)
        copy_inputs(case, work)
        before = read_tree(work)
        setup = os.path.join(case, "setup.sh")
        if os.path.exists(setup):
            subprocess.run(["bash", setup], cwd=work, check=True,
                           env=dict(os.environ, WORK=work, PROGDIR=progdir, CASE_DIR=case))
            before = read_tree(work)
        # argv[0] is the bare program name, as a user on the PATH would start it.
        result = subprocess.run([program] + arguments, executable=executable, cwd=work,
                                input=stdin_data, capture_output=True, timeout=TIMEOUT_SECONDS)
        after = read_tree(work)

    changed = {name: data for name, data in after.items() if before.get(name) != data}
    vanished = sorted(name for name in before if name not in after)
    actual = {"stdout": mask(result.stdout), "status": f"{result.returncode}\n".encode()}
    if result.stderr or os.path.exists(os.path.join(case, "expected", "stderr")):
        actual["stderr"] = result.stderr

    expected_dir = os.path.join(case, "expected")
    if update:
        shutil.rmtree(expected_dir, ignore_errors=True)
        os.makedirs(os.path.join(expected_dir, "files"))
        for name, data in actual.items():
            with open(os.path.join(expected_dir, name), "wb") as f:
                f.write(data)
        for name, data in changed.items():
            path = os.path.join(expected_dir, "files", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        return []

    problems = []
    for name, data in actual.items():
        path = os.path.join(expected_dir, name)
        wanted = open(path, "rb").read() if os.path.exists(path) else b""
        if name == "stdout":
            wanted = mask(wanted)
        if wanted != data:
            problems.append(text_diff(name, wanted, data) or f"{name} differs")
    expected_files = read_tree(os.path.join(expected_dir, "files"))
    for name in sorted(set(expected_files) | set(changed)):
        if name not in changed:
            problems.append(f"file {name} was not written")
        elif name not in expected_files:
            problems.append(f"unexpected file {name} ({len(changed[name])} bytes)")
        elif expected_files[name] != changed[name]:
            problems.append(describe_binary_difference(name, expected_files[name], changed[name]))
    for name in vanished:
        problems.append(f"input file {name} was removed")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--update", action="store_true")
    parser.add_argument("cases", nargs="+")
    options = parser.parse_args()
    bin_dir = os.path.abspath(options.bin)
    passed = failed = 0
    for case in options.cases:
        problems = run_case(os.path.abspath(case), bin_dir, options.update)
        if problems:
            failed += 1
            print(f"FAIL {case}")
            for problem in problems:
                print(problem)
        else:
            passed += 1
            print(f"{'UPDATED' if options.update else 'ok'} {case}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
