#!/usr/bin/env python3
"""Builds examples/make with make -j2 as the README's "Building with make" shows it.

A clean build, then an edit of one source, include or incbin file that must
rebuild only what depends on it (learnt from vortel's dependency files), then a
broken source that must leave no output behind. The README must show
the Makefile exactly as it is in the tree.

Usage: check_make_example.py --bin BUILD/bin --example examples/make --readme README.md
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

OUTPUTS = ["demo.bin", "tiles.bin", "game.z64"]
# What depends on each input, so what an edit of it must rebuild: sources, the
# include they share and an incbin file, learnt from the dependency files.
REBUILT_BY = {"tiles.asm": {"tiles.bin", "game.z64"}, "demo.asm": {"demo.bin"},
              "defs.inc": {"demo.bin", "tiles.bin", "game.z64"}, "levels.dat": {"demo.bin"}}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def make(work, vortel, *extra):
    result = subprocess.run(["make", "-j2", f"VORTEL={vortel}", *extra], cwd=work,
                            capture_output=True, text=True, timeout=300)
    return result.returncode, result.stdout + result.stderr


def stamps(work):
    return {name: os.stat(os.path.join(work, name)).st_mtime_ns for name in OUTPUTS}


def replace_in(path, old, new):
    with open(path) as f:
        text = f.read()
    check(old in text, f"{os.path.basename(path)} no longer holds {old!r}")
    with open(path, "w") as f:
        f.write(text.replace(old, new))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def clean_build(work, vortel):
    status, log = make(work, vortel)
    check(status == 0, f"clean build failed:\n{log}")
    for name in OUTPUTS:
        check(os.path.isfile(os.path.join(work, name)), f"{name} not built:\n{log}")
    check(not os.path.exists(os.path.join(work, "temp.tmp")), "work files left after clean runs")
    image = read_bytes(os.path.join(work, "game.z64"))
    tiles = read_bytes(os.path.join(work, "tiles.bin"))
    check(len(image) == 2 << 20, f"game.z64 is {len(image)} bytes, not one 2 MB step")
    check(image[0x1000 + 16:0x1000 + 16 + len(tiles)] == tiles, "game.z64 lacks tiles.bin")
    status, log = make(work, vortel, "-q")
    check(status == 0, f"not up to date after the build:\n{log}")


def edit(path):
    if path.endswith(".dat"):
        with open(path, "ab") as f:
            f.write(b"\x09")
    elif path.endswith(".inc"):
        replace_in(path, "TILE_COUNT      equ     4", "TILE_COUNT      equ     5")
    else:
        replace_in(path, "TILE_COUNT", "TILE_COUNT+1")


def edit_rebuilds_only_dependents(work, vortel, source):
    before = stamps(work)
    time.sleep(1.1)  # newer than every output on any file system's clock
    edit(os.path.join(work, source))
    status, log = make(work, vortel)
    check(status == 0, f"rebuild after editing {source} failed:\n{log}")
    after = stamps(work)
    rebuilt = {name for name in OUTPUTS if after[name] != before[name]}
    check(rebuilt == REBUILT_BY[source],
          f"editing {source} rebuilt {sorted(rebuilt)}, not {sorted(REBUILT_BY[source])}:\n{log}")


def broken_source_leaves_no_output(work, vortel, makefile):
    if os.path.exists(os.path.join(work, "demo.bin")):
        os.remove(os.path.join(work, "demo.bin"))
    with open(os.path.join(work, "demo.asm"), "a") as f:
        f.write("        frobnicate t0\n")
    status, log = make(work, vortel, "-f", makefile, "demo.bin")
    check(status != 0, f"a broken source built:\n{log}")
    check("Unknown instruction." in log, f"vortel's diagnostic is not shown:\n{log}")
    return os.path.exists(os.path.join(work, "demo.bin"))


def readme_shows(readme, makefile_text):
    with open(readme) as f:
        check("```make\n" + makefile_text + "```\n" in f.read(),
              "README's Makefile differs from the one in the tree")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--readme", required=True)
    options = parser.parse_args()
    vortel = os.path.join(os.path.abspath(options.bin), "vortel")
    with open(os.path.join(options.example, "Makefile")) as f:
        makefile_text = f.read()
    try:
        readme_shows(options.readme, makefile_text)
        for source in ("tiles.asm", "demo.asm", "defs.inc", "levels.dat"):
            with tempfile.TemporaryDirectory(prefix="make-") as scratch:
                work = os.path.join(scratch, "project")
                shutil.copytree(options.example, work)
                clean_build(work, vortel)
                edit_rebuilds_only_dependents(work, vortel, source)
        with tempfile.TemporaryDirectory(prefix="make-") as scratch:
            work = os.path.join(scratch, "project")
            shutil.copytree(options.example, work)
            check(not broken_source_leaves_no_output(work, vortel, "Makefile"),
                  "a failed run left demo.bin behind")
            # The same without .DELETE_ON_ERROR: keeps the partial output, so the
            # line is what removes it.
            with open(os.path.join(work, "Makefile.keep"), "w") as f:
                f.write(makefile_text.replace(".DELETE_ON_ERROR:\n", ""))
            shutil.copy(os.path.join(options.example, "demo.asm"), work)
            check(broken_source_leaves_no_output(work, vortel, "Makefile.keep"),
                  "without .DELETE_ON_ERROR the failed run left nothing, so the test shows nothing")
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
