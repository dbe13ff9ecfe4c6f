#!/usr/bin/env python3
"""Boots the vector example and checks what its microcode computed on the RSP.

The expected results are worked out here, independently of the program, from a
model of the vector unit: each lane has a 48-bit accumulator; vmudh sets it to
the product of two signed halfwords shifted up 16 bits and vmadh adds that;
vmulf sets it to the doubled product plus $8000 (rounding) and vmacf adds the
doubled product; each writes bits 47..16 of the accumulator clamped to a signed
halfword. An element picks the lane of vt that each lane reads. vrcp and vrcph
give the lower and upper halves of the reciprocal of a halfword, from a 512-entry
table whose entry i is ((1 << 34) // (i + 512) + 1) >> 8 cut to 16 bits; the
inputs are kept off entry 0 (powers of two), where that cut leaves the entry in
doubt. The inputs come from the example's own data rows.

The image must leave those results at OUTBOX with the word 1 after them (the
RSP halted). Run with --rsp=none, where no microcode runs, the same expectation
must fail. Without the RSP plugin the test is skipped (exit status 77).

Usage: check_vector.py --n64shot N64SHOT --image vector.bin --source vector.asm
"""
import argparse
import re
import struct
import subprocess
import sys

OUTBOX = 0xA0300000
LANES = 8
SKIPPED = 77
NO_PLUGIN = "needs the RSP plugin mupen64plus-rsp-z64, which is not installed"


def read_vectors(source):
    """The example's data rows: each name: dh with eight halfwords."""
    vectors = {}
    row = re.compile(r"^(vec_\w+):\s+dh\s+([^;]*)")
    with open(source) as f:
        for line in f:
            match = row.match(line)
            if not match:
                continue
            values = []
            for word in match.group(2).split(","):
                word = word.strip()
                value = int(word[1:], 16) if word.startswith("$") else int(word)
                values.append(value - 0x10000 if value >= 0x8000 else value)
            assert len(values) == LANES and all(-0x8000 <= v < 0x8000 for v in values), line
            vectors[match.group(1)] = values
    return vectors


def element(vt, e):
    """The lane of vt that each lane reads: none, [0q], [1q], [0h]..[3h] or a lane."""
    if e is None:
        return list(vt)
    if e in ("0q", "1q"):
        first = int(e[0])
        return [vt[(i & ~1) + first] for i in range(LANES)]
    if e.endswith("h"):
        first = int(e[0])
        return [vt[(i & ~3) + first] for i in range(LANES)]
    return [vt[int(e)]] * LANES


def wrap48(value):
    value &= (1 << 48) - 1
    return value - (1 << 48) if value >> 47 else value


def clamp16(value):
    return max(-0x8000, min(0x7FFF, value))


class Lanes:
    """The accumulator of each lane and the instructions that write it."""

    def __init__(self):
        self.acc = [0] * LANES

    def _result(self):
        return [clamp16(wrap48(a) >> 16) for a in self.acc]

    def vmudh(self, vs, vt, e=None):
        self.acc = [wrap48((s * t) << 16) for s, t in zip(vs, element(vt, e))]
        return self._result()

    def vmadh(self, vs, vt, e=None):
        self.acc = [wrap48(a + ((s * t) << 16)) for a, s, t in zip(self.acc, vs, element(vt, e))]
        return self._result()

    def vmulf(self, vs, vt, e=None):
        self.acc = [wrap48(s * t * 2 + 0x8000) for s, t in zip(vs, element(vt, e))]
        return self._result()

    def vmacf(self, vs, vt, e=None):
        self.acc = [wrap48(a + s * t * 2) for a, s, t in zip(self.acc, vs, element(vt, e))]
        return self._result()


RECIPROCAL_TABLE = [(((1 << 34) // (i + 512) + 1) >> 8) & 0xFFFF for i in range(512)]


def reciprocal(value):
    """The 32 bits that vrcp (lower half) and vrcph (upper half) give for a halfword."""
    assert value > 0 and value & (value - 1), f"{value}: keep to positive non-powers of two"
    shift = 32 - value.bit_length()
    index = ((value << shift) >> 22) & 0x1FF
    assert index != 0
    return ((0x10000 | RECIPROCAL_TABLE[index]) << 14) >> (31 - shift)


def halves(values):
    return struct.pack(f">{len(values)}h", *values)


def expected_results(vectors):
    """The bytes the microcode copies to OUTBOX, as its steps give them."""
    a, b, c, d = (vectors[f"vec_{n}"] for n in "abcd")
    f, g, r = vectors["vec_f"], vectors["vec_g"], vectors["vec_r"]
    unit = Lanes()
    unit.vmudh(a, b)
    unit.vmadh(c, d, "2")
    mac = unit.vmadh(a, d, "1q")
    unit.vmulf(f, g, "0h")
    fraction = unit.vmacf(f, g)
    reciprocals = [reciprocal(r[2]), reciprocal(r[5])]

    # The model itself must agree with plain arithmetic where nothing clamps.
    for i in range(LANES):
        exact = a[i] * b[i] + c[i] * d[2] + a[i] * d[(i & ~1) + 1]
        assert mac[i] == clamp16(exact), (i, mac[i], exact)
        exact = (f[i] * g[i & ~3] * 2 + 0x8000 + f[i] * g[i] * 2) // 0x10000
        assert fraction[i] == clamp16(exact), (i, fraction[i], exact)
    for value, result in zip((r[2], r[5]), reciprocals):
        assert abs(result - (1 << 31) / value) < (1 << 31) / value / 256, (value, hex(result))
    # The data must make the clamps show: a lane clamped each way in each result.
    assert 0x7FFF in mac and -0x8000 in mac and 0x7FFF in fraction and -0x8000 in fraction

    block = halves(mac) + halves(fraction) + struct.pack(">2I", *reciprocals)
    return block + struct.pack(">I", 1)


def shoot(n64shot, image, rsp, block):
    command = [n64shot, image, f"--rsp={rsp}", "--expect", f"{OUTBOX:#x}={block.hex()}"]
    return subprocess.run(command, capture_output=True, text=True, timeout=300)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--n64shot", required=True)
    parser.add_argument("--image", required=True)
    parser.add_argument("--source", required=True)
    arguments = parser.parse_args()
    block = expected_results(read_vectors(arguments.source))

    run = shoot(arguments.n64shot, arguments.image, "lle", block)
    print(run.stdout + run.stderr, end="")
    if run.returncode == 2 and NO_PLUGIN in run.stderr:
        print("check_vector: skipped: the RSP plugin is not installed", file=sys.stderr)
        return SKIPPED
    if run.returncode != 0 or ": idle loop at 0x80" not in run.stdout:
        print(f"check_vector: n64shot --rsp=lle exited with status {run.returncode}, not at the "
              "program's final loop with every result as computed here", file=sys.stderr)
        return 1

    # Without microcode the CPU gives up waiting, shows zeros and idles: the
    # results must then be missing, or the check above proves nothing.
    run = shoot(arguments.n64shot, arguments.image, "none", block)
    print(run.stdout + run.stderr, end="")
    if run.returncode != 1 or f"at 0x{OUTBOX:08X} expected" not in run.stderr:
        print(f"check_vector: n64shot --rsp=none exited with status {run.returncode}, not with "
              "the results found missing", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
