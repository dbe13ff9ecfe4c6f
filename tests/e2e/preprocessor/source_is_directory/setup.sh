mkdir prog.asm
