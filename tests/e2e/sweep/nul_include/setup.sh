# NUL bytes with line ends between them: each line's text ends at its first NUL.
python3 -c 'import sys; sys.stdout.buffer.write((b"\0" * 300 + b"\n") * 3 + b" dw 1\0 junk\n")' > zeros.inc
