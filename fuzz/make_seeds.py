#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets from the end-to-end cases.

Usage: make_seeds.py E2E_DIR OUT_DIR
Writes OUT_DIR/<target>/<n> files, one seed each, in the input format that
each target's source file describes.
"""
import hashlib
import json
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


ANALYSIS_SLOTS = ["prog.asm", "inc.asm"]


def analysis_seeds(case, words, names):
    """The case's source and its first other file as the include, each way of reading them."""
    files = [open(os.path.join(case, n), "rb").read() for n in names[:len(ANALYSIS_SLOTS)]]
    for old, new in zip(names, ANALYSIS_SLOTS):
        files = [f.replace(old.encode(), new.encode()) for f in files]
    rom = 1 if any(w.startswith("-r") for w in words[1:]) else 0
    # ROM image as the case asks; every check; the base directory; unsaved texts.
    return [bytes([rom | extra]) + SEPARATOR.join(files) for extra in (0, 2 | 4, 8 | 16)]


def frame(message):
    body = message if isinstance(message, bytes) else json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def lsp_session(text):
    """An editor's session on one document: open, edit, ask, cancel, end."""
    uri = "file:///w/prog%20a.asm"
    position = {"line": 1, "character": 3}
    edit = {"range": {"start": position, "end": {"line": 1, "character": 5}}, "text": "\u00e9\U0001F600"}
    messages = [
        {"jsonrpc": "2.0", "method": "initialized", "params": {}},
        {"jsonrpc": "2.0", "method": "textDocument/didOpen",
         "params": {"textDocument": {"uri": uri, "languageId": "vortel", "version": 1, "text": text}}},
        {"jsonrpc": "2.0", "method": "textDocument/didChange",
         "params": {"textDocument": {"uri": uri, "version": 2}, "contentChanges": [edit]}},
        {"jsonrpc": "2.0", "id": 1, "method": "textDocument/hover",
         "params": {"textDocument": {"uri": uri}, "position": position}},
        {"jsonrpc": "2.0", "id": 2, "method": "textDocument/definition",
         "params": {"textDocument": {"uri": uri}, "position": {"line": 0, "character": 99}}},
        {"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": 2}},
        {"jsonrpc": "2.0", "method": "textDocument/didClose", "params": {"textDocument": {"uri": uri}}},
        {"jsonrpc": "2.0", "id": 3, "method": "shutdown"},
        {"jsonrpc": "2.0", "method": "exit"},
    ]
    return b"".join(frame(m) for m in messages)


def save_lsp_seeds(out_dir, texts):
    target = "lsp_message_fuzzer"
    # Options: initialize first, reads of 8 bytes, two messages queued at a time.
    for text in texts:
        save(out_dir, target, bytes([1 | 7 << 1 | 1 << 6]) + lsp_session(text))
    initialize = frame({"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": {"capabilities": {}}})
    for stream in (b"Content-Length: 5\r\n\r\n{bad}" + initialize,
                   b"garbage\r\nContent-Length: x\r\n\r\n" + initialize,
                   b"content-type: a\r\nCONTENT-LENGTH: 99999999\r\n\r\n" + initialize,
                   frame(b"[[[[[[[[[[]]]]]]]]]]") + frame({"jsonrpc": "2.0", "id": 9, "method": "x"}),
                   initialize + frame({"jsonrpc": "2.0", "id": {}, "method": 5, "params": "p"})):
        save(out_dir, target, bytes([0]) + stream)


def main():
    e2e, out_dir = sys.argv[1], sys.argv[2]
    lines = set()
    sources = []  # the first sources met, as the documents of editor sessions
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
                if names[0].endswith(".asm"):
                    for seed in analysis_seeds(case, words, names):
                        save(out_dir, "analysis_fuzzer", seed)
            for name in names:
                if name.endswith(".asm"):
                    source = open(os.path.join(case, name), "rb").read()
                    if len(sources) < 100 and len(source) < 8000:
                        sources.append(source.decode("utf-8", "replace"))
                    case_lines = source.splitlines()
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
    save_lsp_seeds(out_dir, sources)
    # Images around the sizes that matter: short, the boot area, the range's end.
    for size in (12, 4096, 4100, 0x101000, 0x101001):
        for magic in (b"\x80\x37\x12\x40", b"\x37\x80\x40\x12"):
            image = magic + bytes(range(256)) * 16
            pad = max(0, size - len(image)) // 17
            save(out_dir, "tarnwick_fuzzer", bytes([0, pad >> 8, pad & 0xFF]) + image[:size])
            save(out_dir, "boot_checksum_fuzzer", bytes([magic[0] & 1, pad >> 8, pad & 0xFF, 0x5A]) + image[:size])


if __name__ == "__main__":
    main()
