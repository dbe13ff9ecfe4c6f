#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets from the end-to-end cases.

Usage: make_seeds.py E2E_DIR OUT_DIR
Writes OUT_DIR/<target>/<n> files, one seed each, in the input format that
each target's source file describes.
"""
import hashlib
import os
import re
import shlex
import sys

SEPARATOR = b"\n@@\n"
RUN_SLOTS = ["prog.asm", "a.asm", "b.asm", "c.bin", "header"]
MNEMONIC_LINE = re.compile(rb"^[^ ;#]*[ :]+([a-zA-Z][a-zA-Z0-9.]*)[ ]+(.*)$")


def save(out_dir, target, data):
    folder = os.path.join(out_dir, target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def case_inputs(case):
    """The input files of a case, the source named on its command line first."""
    words = shlex.split(open(os.path.join(case, "cmd")).readline())
    names = sorted(n for n in os.listdir(case)
                   if n not in ("cmd", "expected", "setup.sh", "stdin", "progdir")
                   and os.path.isfile(os.path.join(case, n)))
    source = next((w if "." in w else w + ".asm" for w in words[1:] if not w.startswith("-")), None)
    if source in names:
        names.remove(source)
        names.insert(0, source)
    return words, names


def run_seed(case, words, names):
    files = [open(os.path.join(case, n), "rb").read() for n in names[:len(RUN_SLOTS)]]
    # The files take the target's fixed names; references to them follow.
    for old, new in zip(names, RUN_SLOTS):
        files = [f.replace(old.encode(), new.encode()) for f in files]
    options = 0
    for word in words[1:]:
        if word.startswith("-r"):
            options |= 1
        elif word.startswith("-h"):
            options |= 2
        elif word.startswith("-s"):
            options |= 4
        elif word.startswith("-o"):
            options |= 8
    return bytes([options]) + SEPARATOR.join(files)


def main():
    e2e, out_dir = sys.argv[1], sys.argv[2]
    lines = set()
    rsp_lines = set()  # lines of the RSP cases, seeded in RSP mode as well
    for group in sorted(os.listdir(e2e)):
        if not os.path.isdir(os.path.join(e2e, group)):
            continue
        for case_name in sorted(os.listdir(os.path.join(e2e, group))):
            case = os.path.join(e2e, group, case_name)
            if not os.path.isfile(os.path.join(case, "cmd")):
                continue
            words, names = case_inputs(case)
            if words[0] == "vortel" and names:
                save(out_dir, "vortel_run_fuzzer", run_seed(case, words, names))
            for name in names:
                if name.endswith(".asm"):
                    case_lines = open(os.path.join(case, name), "rb").read().splitlines()
                    lines.update(case_lines)
                    if group == "rsp":
                        rsp_lines.update(case_lines)
    for line in sorted(rsp_lines):
        save(out_dir, "line_encoder_fuzzer", b"\x20\0\x80\0\0" + line.split(b";")[0])
    for line in sorted(lines):
        line = line.split(b";")[0]
        save(out_dir, "line_encoder_fuzzer", b"\0\0\x80\0\0" + line)
        match = MNEMONIC_LINE.match(line)
        if match:
            for operand in match.group(2).split(b","):
                save(out_dir, "expression_fuzzer", b"\x15" + operand.strip())
    # Images around the sizes that matter: short, the boot area, the range's end.
    for size in (12, 4096, 4100, 0x101000, 0x101001):
        for magic in (b"\x80\x37\x12\x40", b"\x37\x80\x40\x12"):
            image = magic + bytes(range(256)) * 16
            pad = max(0, size - len(image)) // 17
            save(out_dir, "tarnwick_fuzzer", bytes([0, pad >> 8, pad & 0xFF]) + image[:size])
            save(out_dir, "boot_checksum_fuzzer", bytes([magic[0] & 1, pad >> 8, pad & 0xFF, 0x5A]) + image[:size])


if __name__ == "__main__":
    main()
