; Warnings from the main file, from an include with a blank in its name, and
; one without a file (the nested macro names).
#define LD lw
#define LDX LD
#include "inc/video regs.inc"
        org $80000400
        watch $80000404
        nop
        nop
        obj $a0000000
        obj $a0001000
        objend
        dcb 0, 0
        dw 4294967296
