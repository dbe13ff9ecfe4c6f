#!/usr/bin/env python3
"""A deep tree of includes assembles about as fast as the same lines in one file.

Writes, in a scratch directory, a tree of LEVELS + 1 files in which each file
includes the next level twice and the last one holds a `nop` (2**LEVELS nops
in all, 2**(LEVELS + 1) - 2 includes), and a flat file with the same nops.
Both must assemble to the same bytes, and the tree's best processor time
must stay within RATIO times the flat file's best, plus SLACK seconds so that
a short flat run on a busy machine does not decide the outcome.

With --bytes-only (sanitized or unoptimised builds, whose times measure the
instrumentation) only the bytes are compared.

Usage: include_tree_linear.py --vortel BUILD/bin/vortel [--levels 14] [--bytes-only]
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile

RATIO = 3.0
SLACK = 0.2
RUNS = 5


def write_tree(folder, levels):
    os.makedirs(folder)
    for level in range(levels):
        with open(os.path.join(folder, f"level{level}.asm"), "w") as f:
            f.write(f"#include level{level + 1}.asm\n" * 2)
    with open(os.path.join(folder, f"level{levels}.asm"), "w") as f:
        f.write("        nop\n")


def write_flat(folder, levels):
    os.makedirs(folder)
    with open(os.path.join(folder, "level0.asm"), "w") as f:
        f.write("        nop\n" * 2**levels)


def assemble(vortel, folder):
    """Processor seconds (user and system) one run takes, which other work on
    a shared machine disturbs far less than the wall time; its output is
    folder/out.bin."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run([vortel, "level0.asm", "-oout.bin"], cwd=folder,
                            capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0:
        sys.exit(f"vortel failed in {folder} with status {result.returncode}:\n"
                 f"{result.stdout[-2000:]}{result.stderr[-2000:]}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vortel", required=True)
    parser.add_argument("--levels", type=int, default=14)
    parser.add_argument("--bytes-only", action="store_true",
                        help="compare the outputs but not the times")
    args = parser.parse_args()
    vortel = os.path.abspath(args.vortel)
    with tempfile.TemporaryDirectory(prefix="vortel-include-tree-") as scratch:
        tree, flat = os.path.join(scratch, "tree"), os.path.join(scratch, "flat")
        write_tree(tree, args.levels)
        write_flat(flat, args.levels)
        flat_best = min(assemble(vortel, flat) for _ in range(RUNS))
        bound = RATIO * flat_best + SLACK
        # Stop at the first run within the bound, or at one far beyond it.
        tree_times = []
        while len(tree_times) < RUNS:
            tree_times.append(assemble(vortel, tree))
            if tree_times[-1] <= bound or tree_times[-1] > 5 * bound:
                break
        tree_best = min(tree_times)
        with open(os.path.join(tree, "out.bin"), "rb") as a, \
                open(os.path.join(flat, "out.bin"), "rb") as b:
            tree_bytes, flat_bytes = a.read(), b.read()
    report = (f"{2**args.levels} nops, {2**(args.levels + 1) - 2} includes: tree {tree_best:.3f} s "
              f"(runs {', '.join(f'{t:.3f}' for t in tree_times)}), flat {flat_best:.3f} s, "
              f"bound {bound:.3f} s")
    print(report)
    if len(tree_bytes) != 4 * 2**args.levels or tree_bytes != flat_bytes:
        sys.exit(f"outputs differ: tree {len(tree_bytes)} bytes, flat {len(flat_bytes)} bytes")
    if args.bytes_only:
        print("times not compared in this build")
    elif tree_best > bound:
        sys.exit(f"the tree took more than {RATIO} times the flat file's time plus {SLACK} s")


if __name__ == "__main__":
    main()
