#!/usr/bin/env python3
"""Times vortel on a deep tree of includes next to the same lines in one file.

For each depth L it writes (unless they are there already) two programs into
<out>/include-tree-L/:

  tree/level0.asm   level K includes level K + 1 twice; level L holds one `nop`:
                    2**L nops through 2**(L + 1) - 2 includes, L + 1 files
  flat/level0.asm   the same 2**L nops in one file

checks that every vortel given assembles both to the same bytes, times them with
hyperfine and prints a Markdown table for bench/README.md, the vortels side by
side (for example the build before a change and the one after it). Not part of
the tests; tests/perf/include_tree_linear.py checks the ratio in CI.

Needs python3 and hyperfine (Debian package hyperfine).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def write_programs(levels, folder):
    tree, flat = os.path.join(folder, "tree"), os.path.join(folder, "flat")
    if os.path.exists(os.path.join(flat, "level0.asm")):
        return tree, flat
    os.makedirs(tree, exist_ok=True)
    os.makedirs(flat, exist_ok=True)
    for level in range(levels):
        with open(os.path.join(tree, f"level{level}.asm"), "w") as f:
            f.write(f"#include level{level + 1}.asm\n" * 2)
    with open(os.path.join(tree, f"level{levels}.asm"), "w") as f:
        f.write("        nop\n")
    with open(os.path.join(flat, "level0.asm"), "w") as f:
        f.write("        nop\n" * 2**levels)
    return tree, flat


def command(vortel, folder, output):
    return f"cd {folder} && {vortel} level0.asm -o{output} >/dev/null"


def check_outputs(vortel, tree, flat):
    for folder in (tree, flat):
        result = subprocess.run(command(vortel, folder, "out.bin"), shell=True)
        if result.returncode != 0:
            sys.exit(f"{vortel} failed in {folder}")
    with open(os.path.join(tree, "out.bin"), "rb") as a, \
            open(os.path.join(flat, "out.bin"), "rb") as b:
        if a.read() != b.read():
            sys.exit(f"{vortel}: the tree's output differs from the flat file's")


def time_both(vortel, tree, flat, runs, warmup, export):
    arguments = ["hyperfine", "--style", "basic", "--runs", str(runs), "--warmup", str(warmup),
                 "--export-json", export,
                 "-n", "tree", command(vortel, tree, "out.bin"),
                 "-n", "flat", command(vortel, flat, "out.bin")]
    subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL)
    with open(export) as f:
        results = json.load(f)["results"]
    return {r["command"]: r for r in results}


def cell(result):
    return (f"{result['mean'] * 1000:,.0f} ± {result['stddev'] * 1000:,.0f} ms "
            f"(min {result['min'] * 1000:,.0f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vortel", action="append", required=True, metavar="NAME=PATH",
                        help="a vortel to time, named for the table; may be given again")
    parser.add_argument("--out", default=os.path.join(HERE, "out"),
                        help="scratch folder for the programs (not committed)")
    parser.add_argument("--levels", default="12,14")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--warmup", type=int, default=1)
    args = parser.parse_args()
    if shutil.which("hyperfine") is None:
        sys.exit("hyperfine not found (Debian: hyperfine)")
    vortels = []
    for given in args.vortel:
        name, _, path = given.rpartition("=")
        vortels.append((name or path, os.path.abspath(path)))
    print(f"Runs: {args.runs} timed after {args.warmup} warm-up\n")
    print("| levels | nops | includes | vortel | tree (mean ± sd, min) "
          "| flat (mean ± sd, min) | tree / flat (mean, min) |")
    print("|---:|---:|---:|---|---:|---:|---:|")
    for levels in (int(x) for x in args.levels.split(",")):
        folder = os.path.abspath(os.path.join(args.out, f"include-tree-{levels}"))
        tree, flat = write_programs(levels, folder)
        for name, vortel in vortels:
            check_outputs(vortel, tree, flat)
            timed = time_both(vortel, tree, flat, args.runs, args.warmup,
                              os.path.join(folder, "hyperfine.json"))
            t, f = timed["tree"], timed["flat"]
            print(f"| {levels} | {2**levels:,} | {2**(levels + 1) - 2:,} | {name} | {cell(t)} | "
                  f"{cell(f)} | {t['mean'] / f['mean']:.1f}, {t['min'] / f['min']:.1f} |")


if __name__ == "__main__":
    main()
