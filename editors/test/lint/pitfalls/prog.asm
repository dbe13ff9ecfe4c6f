; Pitfalls in two files, an error, and a program too big for the boot code.
#define N 5
#include "inc/video regs.inc"
        org $80000400
nop
        jr ra
	nop
        db "N64", 0
        jal drawx
        nop
        dcb $100001, 0
