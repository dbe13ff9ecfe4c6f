prog.bin: prog.asm defs.inc more.inc level\ one.bin

prog.asm:

defs.inc:

more.inc:

level\ one.bin:
