#!/usr/bin/env python3
"""Compares an assembled binary with the words written inline in its source.

Every source line that emits output carries its expected big-endian words
after "; =", for example "    addiu t0, t0, 1 ; = 0x25080001". The binary must
hold exactly those words, in source order, after SKIP leading bytes.

Usage: check_inline_words.py SOURCE BINARY [--skip BYTES]
Exit status 0 when they agree, 1 otherwise (each difference is listed).
"""
import argparse
import re
import sys

ANNOTATION = re.compile(r";\s*=\s*((?:0x[0-9A-Fa-f]{8}\s*)+)$")


def expected_words(source_path):
    words = []
    with open(source_path, encoding="latin-1") as source:
        for number, line in enumerate(source, 1):
            match = ANNOTATION.search(line.rstrip("\r\n"))
            if match:
                for word in match.group(1).split():
                    words.append((int(word, 16), number, line.strip()))
    return words


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("binary")
    parser.add_argument("--skip", type=int, default=0)
    args = parser.parse_args()

    with open(args.binary, "rb") as binary:
        data = binary.read()[args.skip:]
    words = expected_words(args.source)
    failures = 0
    if len(data) != 4 * len(words):
        print(f"binary holds {len(data)} bytes, the source expects {4 * len(words)}")
        failures += 1
    for index, (word, number, text) in enumerate(words):
        chunk = data[4 * index:4 * index + 4]
        actual = int.from_bytes(chunk, "big") if len(chunk) == 4 else None
        if actual != word:
            shown = "missing" if actual is None else f"0x{actual:08X}"
            print(f"line {number}: expected 0x{word:08X}, got {shown}: {text}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
