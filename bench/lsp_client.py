#!/usr/bin/env python3
"""Times vortel-lsp's answers and diagnostics on a generated program, as an editor would.

Starts the server on a workspace folder that holds the generated program
(bench/generate.py) as main.asm, opens it, waits for its first diagnostics (the
program is then analysed and settled), then:

  1. sends N requests of each kind at varied places (hover, definition,
     references, completion, inlay hints over about 50 lines, semantic tokens of
     the whole file, document symbols), one at a time, and times each from the
     moment it is written to the moment the whole answer has arrived;
  2. types M characters, one edit at a time, into comment lines and label lines
     spread over the file, each after a pause longer than the debounce, and times
     each from the moment the change is written to the moment the diagnostics of
     that document version have arrived (the debounce is part of that time);
  3. reads the server's peak resident memory (VmHWM in /proc/<pid>/status).

Prints a Markdown table for bench/README.md. Standard library only. Not part of
the tests: its numbers depend on the machine.
"""

import argparse
import json
import math
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
LABEL = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*):")
KINDS = ["hover", "definition", "references", "completion", "inlay hints", "semantic tokens",
         "document symbols"]


class Server:
    """One vortel-lsp process: framed messages out, a reader thread stamping what comes in."""

    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.next_id = 0
        self.responses = queue.Queue()
        self.diagnostics = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        stream = self.process.stdout
        while True:
            length = None
            while True:
                line = stream.readline()
                if not line:
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value)
            body = stream.read(length)
            arrived = time.perf_counter()  # before parsing: the client's own cost stays out
            message = json.loads(body)
            if "id" in message and "method" not in message:
                self.responses.put((message, arrived, len(body)))
            elif message.get("method") == "textDocument/publishDiagnostics":
                self.diagnostics.put((message["params"], arrived))
            elif "id" in message:  # a request of the server's own: refuse it
                self.send({"jsonrpc": "2.0", "id": message["id"],
                           "error": {"code": -32601, "message": "not supported"}})

    def send(self, message):
        body = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()
        return time.perf_counter()

    def request(self, method, params, timeout=60):
        """(result, seconds from the write to the whole answer, answer bytes)"""
        self.next_id += 1
        sent = self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method,
                          "params": params})
        while True:
            message, arrived, size = self.responses.get(timeout=timeout)
            if message["id"] == self.next_id:
                break
        if "error" in message:
            raise RuntimeError(f"{method}: {message['error']}")
        return message.get("result"), arrived - sent, size

    def notify(self, method, params):
        return self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def wait_diagnostics(self, uri, version, timeout=120):
        """(arrival time, diagnostics) of the first list for `uri` at `version` or later."""
        deadline = time.perf_counter() + timeout
        while True:
            params, arrived = self.diagnostics.get(timeout=max(0.01, deadline - time.perf_counter()))
            if params["uri"] == uri and params.get("version", -1) >= version:
                return arrived, params["diagnostics"]

    def cpu_seconds(self):
        """User + system time the server has used so far, all threads."""
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def peak_rss_kb(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        return int(fields["VmHWM"].split()[0]), int(fields["VmRSS"].split()[0])

    def close(self):
        try:
            self.request("shutdown", None, timeout=10)
            self.notify("exit", None)
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()
            self.process.wait()


def percentile(values, fraction):
    """Nearest rank: the smallest value that at least `fraction` of them do not exceed."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(fraction * len(ordered)) - 1)]


def workspace_for(lines, out):
    """A folder holding only the generated program, as main.asm."""
    generated = os.path.join(out, f"lines{lines}")
    if not os.path.exists(os.path.join(generated, "plain.asm")):
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--lines", str(lines),
                        "--out", generated], check=True)
    folder = os.path.join(out, f"lsp{lines}")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(os.path.join(generated, "plain.asm"), os.path.join(folder, "main.asm"))
    return os.path.abspath(folder)


def code_words(lines):
    """(line, column, word) of every name outside comments, and of those the
    ones that name a label or constant of the program."""
    words = []
    defined = set()
    for number, text in enumerate(lines):
        code = text.split(";", 1)[0] if '"' not in text else text
        if LABEL.match(code):
            defined.add(LABEL.match(code).group(1))
        elif len(code.split()) > 1 and code.split()[1].lower() in ("equ", "equne", "equr"):
            defined.add(code.split()[0])
        for match in WORD.finditer(code):
            words.append((number, match.start(), match.group()))
    return words, [w for w in words if w[2] in defined]


def position(line, character):
    return {"line": line, "character": character}


def request_params(kind, uri, lines, words, rng, range_lines):
    """Half of the places on a name of the program, half on any word."""
    document = {"textDocument": {"uri": uri}}
    if kind in ("semantic tokens", "document symbols"):
        return document
    if kind == "inlay hints":
        first = rng.randrange(max(1, len(lines) - range_lines))
        return dict(document, range={"start": position(first, 0),
                                     "end": position(first + range_lines, 0)})
    everything, names = words
    line, column, word = rng.choice(names if names and rng.random() < 0.5 else everything)
    if kind == "completion":  # the cursor after the word's first letters, as while typing
        return dict(document, position=position(line, column + min(len(word), 1 + rng.randrange(2))),
                    context={"triggerKind": 1})
    offset = rng.randrange(len(word))
    params = dict(document, position=position(line, column + offset))
    if kind == "references":
        params["context"] = {"includeDeclaration": True}
    return params


METHODS = {
    "hover": "textDocument/hover",
    "definition": "textDocument/definition",
    "references": "textDocument/references",
    "completion": "textDocument/completion",
    "inlay hints": "textDocument/inlayHint",
    "semantic tokens": "textDocument/semanticTokens/full",
    "document symbols": "textDocument/documentSymbol",
}


def answered(result):
    if result is None:
        return False
    if isinstance(result, dict):
        if "data" in result:
            return bool(result["data"])
        if "items" in result:
            return bool(result["items"])
        return True
    return bool(result)


def time_requests(server, uri, lines, count, rng, range_lines, kinds):
    words = code_words(lines)
    results = {}
    for kind in kinds:
        times, hits, sizes = [], 0, []
        cpu = server.cpu_seconds()
        for _ in range(count):
            params = request_params(kind, uri, lines, words, rng, range_lines)
            result, seconds, size = server.request(METHODS[kind], params)
            times.append(seconds)
            sizes.append(size)
            hits += answered(result)
        results[kind] = (times, hits, max(sizes), (server.cpu_seconds() - cpu) / count)
    return results


def edit_places(lines, count, rng):
    """Comment lines and label lines spread over the file, in turn."""
    comments = [n for n, text in enumerate(lines) if text.lstrip().startswith(";")]
    labels = [n for n, text in enumerate(lines) if LABEL.match(text)]
    places = []
    for i in range(count):
        pool = comments if i % 2 == 0 or not labels else labels
        places.append(("comment" if pool is comments else "label", rng.choice(pool)))
    return places


def time_keystrokes(server, uri, lines, count, pause, rng):
    """Each edit types one character; a label line gets it at the end of its name
    (the name changes, so its references break), and the next edit there takes it
    out again, as a typo fixed."""
    version = 1
    times = {"comment": [], "label": []}
    findings = []
    cpu = 0.0
    for kind, line in edit_places(lines, count, rng):
        text = lines[line]
        if kind == "comment":
            column = len(text)
            edits = [(column, column, "x")]
        else:
            column = LABEL.match(text).end(1)
            edits = [(column, column, "x"), (column, column + 1, "")]
        for start, end, new in edits:
            version += 1
            time.sleep(pause)
            change = {"range": {"start": position(line, start), "end": position(line, end)},
                      "text": new}
            before = server.cpu_seconds()
            sent = server.notify("textDocument/didChange",
                                 {"textDocument": {"uri": uri, "version": version},
                                  "contentChanges": [change]})
            arrived, diagnostics = server.wait_diagnostics(uri, version)
            cpu += server.cpu_seconds() - before
            times[kind].append(arrived - sent)
            findings.append(len(diagnostics))
        # Keep our copy in step for the next places (a comment keeps its character).
        if kind == "comment":
            lines[line] = text + "x"
    edits = len(times["comment"]) + len(times["label"])
    return times, findings, cpu / edits if edits else 0.0


def load_average():
    return " / ".join(f"{x:.2f}" for x in os.getloadavg())


def ms(seconds):
    return f"{seconds * 1000:,.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--server", default=os.path.join(HERE, "..", "build", "bin", "vortel-lsp"))
    parser.add_argument("--lines", type=int, default=10000)
    parser.add_argument("--out", default=os.path.join(HERE, "out"),
                        help="scratch folder for the programs (not committed)")
    parser.add_argument("--requests", type=int, default=100, help="requests of each kind")
    parser.add_argument("--edits", type=int, default=30, help="typed characters")
    parser.add_argument("--range-lines", type=int, default=50, help="lines an inlay hint request covers")
    parser.add_argument("--debounce-ms", type=int, help="passed on to the server (its default: 50)")
    parser.add_argument("--pause", type=float, default=0.4,
                        help="seconds between the diagnostics of one edit and the next edit")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--skip-requests", action="store_true")
    parser.add_argument("--kinds", default=",".join(KINDS),
                        help="the requests to time, comma-separated (default: all)")
    args = parser.parse_args()
    kinds = [kind.strip() for kind in args.kinds.split(",") if kind.strip()]
    unknown = [kind for kind in kinds if kind not in KINDS]
    if unknown:
        parser.error(f"unknown request kinds: {', '.join(unknown)} (known: {', '.join(KINDS)})")
    folder = workspace_for(args.lines, args.out)
    path = os.path.join(folder, "main.asm")
    with open(path) as f:
        text = f.read()
    lines = text.split("\n")
    uri = "file://" + path
    command = [os.path.abspath(args.server)]
    if args.debounce_ms is not None:
        command += ["--debounce-ms", str(args.debounce_ms)]
    rng = random.Random(args.seed)
    load_before = load_average()
    server = Server(command)
    try:
        server.request("initialize", {"processId": os.getpid(), "rootUri": "file://" + folder,
                                      "workspaceFolders": [{"uri": "file://" + folder,
                                                            "name": "bench"}],
                                      "capabilities": {}})
        server.notify("initialized", {})
        opened = server.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "vortel", "version": 1, "text": text}})
        arrived, first = server.wait_diagnostics(uri, 1)
        print(f"Program: {args.lines:,} lines, {len(text):,} bytes; first diagnostics "
              f"{ms(arrived - opened)} ms after didOpen ({len(first)} findings)")
        print(f"Load average before: {load_before}\n")
        if not args.skip_requests:
            results = time_requests(server, uri, lines, args.requests, rng, args.range_lines, kinds)
            print(f"| request ({args.requests} each) | p50 | p95 | max | non-empty answers "
                  "| largest answer | server CPU per request |")
            print("|---|---:|---:|---:|---:|---:|---:|")
            for kind in kinds:
                times, hits, size, cpu = results[kind]
                print(f"| {kind} | {ms(percentile(times, 0.5))} ms | {ms(percentile(times, 0.95))} ms"
                      f" | {ms(max(times))} ms | {hits} of {len(times)} | {size:,} bytes | {ms(cpu)} ms |")
            print()
        if args.edits > 0:
            times, findings, edit_cpu = time_keystrokes(server, uri, lines, args.edits, args.pause, rng)
            print("| keystroke to diagnostics | edits | p50 | p95 | max |")
            print("|---|---:|---:|---:|---:|")
            everything = times["comment"] + times["label"]
            for kind, label in (("comment", "into a comment"), ("label", "into a label name and out")):
                if times[kind]:
                    print(f"| {label} | {len(times[kind])} | {ms(percentile(times[kind], 0.5))} ms | "
                          f"{ms(percentile(times[kind], 0.95))} ms | {ms(max(times[kind]))} ms |")
            print(f"| all | {len(everything)} | {ms(percentile(everything, 0.5))} ms | "
                  f"{ms(percentile(everything, 0.95))} ms | {ms(max(everything))} ms |")
            print(f"\nServer CPU per edit (check and publication): {ms(edit_cpu)} ms (clock ticks "
                  f"of {1000 / os.sysconf('SC_CLK_TCK'):.0f} ms)")
            print(f"Findings per published list: {min(findings)} to {max(findings)}")
        peak, resident = server.peak_rss_kb()
        print(f"Server memory: peak RSS (VmHWM) {peak / 1024:,.1f} MB, RSS at the end "
              f"{resident / 1024:,.1f} MB")
        print(f"Load average after: {load_average()}")
    finally:
        server.close()


if __name__ == "__main__":
    main()
