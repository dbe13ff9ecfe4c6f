#!/usr/bin/env python3
"""Runs vortel, vortel-lint and GNU as + objcopy side by side on generated programs.

For each size it generates the program (bench/generate.py) unless it is there
already, checks that vortel's output equals GNU's and that the macro variant's
equals the plain one's, then times them all (vortel-lint on both variants too,
its report thrown away) with hyperfine in one run and
measures each one's peak resident memory with /usr/bin/time. Prints a Markdown
table for bench/README.md. Not part of the tests: it takes minutes and its
numbers depend on the machine.

Needs python3, hyperfine, GNU time and binutils-mips-linux-gnu (Debian packages
hyperfine, time, binutils-mips-linux-gnu).
"""

import argparse
import json
import os
import platform
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GNU_AS = "mips-linux-gnu-as -march=vr4300 -EB -mabi=o64 -o gnu.o gnu.s"
GNU_OBJCOPY = "mips-linux-gnu-objcopy -O binary -j .text gnu.o gnu.bin"


def generate(lines, folder):
    if os.path.exists(os.path.join(folder, "macro", "main.asm")):
        return
    os.makedirs(folder, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--lines", str(lines),
                    "--out", folder], check=True)


def commands(vortel, folder, lint=None):
    """name -> (working directory, shell command)."""
    named = {
        "vortel": (folder, f"{vortel} plain.asm -oplain.bin"),
        "vortel, macros": (os.path.join(folder, "macro"), f"{vortel} main.asm -o../macro.bin"),
        "GNU as + objcopy": (folder, f"{GNU_AS} && {GNU_OBJCOPY}"),
    }
    if lint:
        # Status 1 means warnings only; the generated programs hold a few on purpose.
        named["vortel-lint"] = (folder, f"{lint} plain.asm 2>/dev/null || [ $? -eq 1 ]")
        named["vortel-lint, macros"] = (os.path.join(folder, "macro"),
                                        f"{lint} main.asm 2>/dev/null || [ $? -eq 1 ]")
    return named


def same_bytes(first, second):
    with open(first, "rb") as a, open(second, "rb") as b:
        return a.read() == b.read()


def check_outputs(vortel, folder):
    for name, (cwd, command) in commands(vortel, folder).items():
        result = subprocess.run(command, shell=True, cwd=cwd, capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit(f"{name} failed in {cwd}:\n{result.stdout[-2000:]}{result.stderr[-2000:]}")
    plain, gnu, macro = (os.path.join(folder, f) for f in ("plain.bin", "gnu.bin", "macro.bin"))
    if not same_bytes(plain, gnu):
        sys.exit(f"vortel's output differs from GNU's in {folder}")
    if not same_bytes(plain, macro):
        sys.exit(f"the macro variant's output differs from the plain one's in {folder}")
    return os.path.getsize(plain)


def peak_rss_kb(cwd, command, repeats):
    peaks = []
    for _ in range(repeats):
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "sh", "-c", command + " >/dev/null"],
                                cwd=cwd, capture_output=True, text=True, check=True)
        peaks.append(int(result.stderr.strip().splitlines()[-1]))
    return max(peaks)


def time_all(vortel, folder, runs, warmup, lint):
    named = commands(vortel, folder, lint)
    export = os.path.join(folder, "hyperfine.json")
    arguments = ["hyperfine", "--style", "basic", "--runs", str(runs), "--warmup", str(warmup),
                 "--export-json", export]
    for name, (cwd, command) in named.items():
        arguments += ["-n", name, f"cd {cwd} && {command}"]
    subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL)
    with open(export) as f:
        results = json.load(f)["results"]
    return {r["command"]: (r["mean"], r["stddev"], r["user"] + r["system"]) for r in results}


def machine_line():
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    memory_gb = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
    load = " / ".join(f"{x:.2f}" for x in os.getloadavg())
    return (f"{os.cpu_count()} cores, {memory_gb:.0f} GB, {cpu}; {platform.system()} "
            f"{platform.release()}; load average before the run {load}; "
            f"{time.strftime('%Y-%m-%d %H:%M %Z')}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vortel", default=os.path.join(HERE, "..", "build", "bin", "vortel"))
    parser.add_argument("--out", default=os.path.join(HERE, "out"),
                        help="scratch folder for the programs (not committed)")
    parser.add_argument("--lint", help="vortel-lint to time beside vortel "
                        "(default: the one beside --vortel, if there is one)")
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--warmup", type=int, default=2)
    args = parser.parse_args()
    for tool in ("hyperfine", "mips-linux-gnu-as", "/usr/bin/time"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} not found (Debian: hyperfine, binutils-mips-linux-gnu, time)")
    vortel = os.path.abspath(args.vortel)
    lint = args.lint or os.path.join(os.path.dirname(vortel), "vortel-lint")
    lint = os.path.abspath(lint) if os.path.exists(lint) else None
    print(f"Machine: {machine_line()}\n")
    print(f"Runs: {args.runs} timed after {args.warmup} warm-up, peak RSS the largest of 3\n")
    print("| lines | program | wall time (mean ± sd) | lines/s | CPU time (user + sys) | peak RSS "
          "| GNU wall / this | GNU CPU / this |")
    print("|---:|---|---:|---:|---:|---:|---:|---:|")
    means = {}
    for lines in (int(x) for x in args.sizes.split(",")):
        folder = os.path.abspath(os.path.join(args.out, f"lines{lines}"))
        generate(lines, folder)
        output_bytes = check_outputs(vortel, folder)
        timings = time_all(vortel, folder, args.runs, args.warmup, lint)
        gnu_mean, _, gnu_cpu = timings["GNU as + objcopy"]
        for name, (cwd, command) in commands(vortel, folder, lint).items():
            mean, sd, cpu = timings[name]
            means[(lines, name)] = mean
            rss = peak_rss_kb(cwd, command, 3) / 1024
            print(f"| {lines:,} | {name} | {mean * 1000:,.0f} ± {sd * 1000:,.0f} ms | "
                  f"{lines / mean:,.0f} | {cpu * 1000:,.0f} ms | {rss:,.1f} MB | "
                  f"{gnu_mean / mean:.2f} | {gnu_cpu / cpu:.2f} |")
        print(f"|  | output: {output_bytes:,} bytes, identical for all three |  |  |  |  |  |  |")
        for plain, checked in (("vortel", "vortel-lint"), ("vortel, macros", "vortel-lint, macros")):
            if checked in timings:
                wall_ratio = timings[checked][0] / timings[plain][0]
                cpu_ratio = timings[checked][2] / timings[plain][2]
                print(f"|  | {checked} / {plain}: {wall_ratio:.2f} wall, {cpu_ratio:.2f} CPU "
                      "(at most 2) |  |  |  |  |  |  |")
    for name in ("vortel", "vortel, macros", "GNU as + objcopy"):
        if (100000, name) in means and (1000000, name) in means:
            print(f"\n1M / 100k lines, {name}: "
                  f"{means[(1000000, name)] / means[(100000, name)]:.1f} times the time")


if __name__ == "__main__":
    main()
