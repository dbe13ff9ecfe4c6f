#!/usr/bin/env python3
"""The usage screen on terminals of several widths, on a pipe and on a file.

Two of its lines are exactly 80 characters and rely on an 80-column terminal to
wrap them. On a terminal of any other width each gets a line end; on an 80-column
terminal, on one that does not tell its width, on a pipe and on a file the text is
exactly the usage screen of the end-to-end case driver/no_arguments.

Usage: check_usage_width.py VORTEL EXPECTED_STDOUT
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

PATIENCE_SECONDS = 20
PAUSE_MARK = b"same directory as the source or the assembler."
FULL_LINES = (
    b"                    include the assembled code. An assert statement is placed at",
    b"                    the top of the file, causing the assembler to check that the",
)


def with_full_line_ends(text):
    for line in FULL_LINES:
        assert len(line) == 80 and text.count(line) == 1, line
        text = text.replace(line, line + b"\n")
    return text


def read_available(fd, seconds):
    ready, _, _ = select.select([fd], [], [], seconds)
    if not ready:
        return b""
    try:
        return os.read(fd, 4096)
    except OSError:  # the terminal's other side has closed
        return b""


def key_mode_is_raw(fd):
    local_flags = termios.tcgetattr(fd)[3]
    return not local_flags & (termios.ICANON | termios.ECHO)


def run_on_terminal(vortel, columns):
    """vortel without arguments on a terminal `columns` wide (0: width unknown);
    a key is pressed at the pause. Returns what the terminal showed and the status."""
    master, slave = os.openpty()
    try:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        child = subprocess.Popen(["vortel"], executable=vortel, stdin=slave, stdout=slave,
                                 stderr=slave, start_new_session=True)
        shown = b""
        deadline = time.monotonic() + PATIENCE_SECONDS
        while PAUSE_MARK not in shown and time.monotonic() < deadline:
            shown += read_available(master, 0.1)
        while not key_mode_is_raw(slave) and time.monotonic() < deadline:
            time.sleep(0.01)
        os.write(master, b"k")
        try:
            status = child.wait(timeout=PATIENCE_SECONDS)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
            return shown, None
        while True:
            more = read_available(master, 0.3)
            if not more:
                break
            shown += more
        return shown, status
    finally:
        os.close(master)
        os.close(slave)


def run_on_pipe(vortel):
    result = subprocess.run(["vortel"], executable=vortel, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=PATIENCE_SECONDS)
    return result.stdout, result.returncode


def run_on_file(vortel):
    with tempfile.TemporaryFile() as output:
        status = subprocess.run(["vortel"], executable=vortel, stdin=subprocess.DEVNULL,
                                stdout=output, timeout=PATIENCE_SECONDS).returncode
        output.seek(0)
        return output.read(), status


def main():
    vortel, expected_path = sys.argv[1], sys.argv[2]
    with open(expected_path, "rb") as f:
        exact = f.read()
    # A terminal shows every line end as CR LF.
    on_terminal = lambda text: text.replace(b"\n", b"\r\n")
    cases = [
        ("80-column terminal", lambda: run_on_terminal(vortel, 80), on_terminal(exact)),
        ("terminal of unknown width", lambda: run_on_terminal(vortel, 0), on_terminal(exact)),
        ("132-column terminal", lambda: run_on_terminal(vortel, 132),
         on_terminal(with_full_line_ends(exact))),
        ("81-column terminal", lambda: run_on_terminal(vortel, 81),
         on_terminal(with_full_line_ends(exact))),
        ("60-column terminal", lambda: run_on_terminal(vortel, 60),
         on_terminal(with_full_line_ends(exact))),
        ("pipe", lambda: run_on_pipe(vortel), exact),
        ("file", lambda: run_on_file(vortel), exact),
    ]
    failed = 0
    for name, run, expected in cases:
        shown, status = run()
        problems = []
        if status != 1:
            problems.append(f"exit status {status}, expected 1")
        if shown != expected:
            problems.append("shown:\n" + shown.decode("latin-1") + "\nexpected:\n" +
                            expected.decode("latin-1"))
        if problems:
            failed += 1
            print(f"FAIL {name}: " + "\n".join(problems))
        else:
            print(f"ok {name}")
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
