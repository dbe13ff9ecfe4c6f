# Every byte value a few times over, line ends and '#' included.
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 4)' > prog.asm
