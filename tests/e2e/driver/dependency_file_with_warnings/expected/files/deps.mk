prog.bin: prog.asm

prog.asm:
