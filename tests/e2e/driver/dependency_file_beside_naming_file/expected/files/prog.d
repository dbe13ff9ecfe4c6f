prog.bin: prog.asm src/a.inc src/b.inc src/t.bin

prog.asm:

src/a.inc:

src/b.inc:

src/t.bin:
