; A program for the editor tests: a constant and a routine from an include file
; in a subfolder, a macro, labels and one deliberate error.
#define CLEAR(REG) or REG, zero, zero

        org     $80000400
start:
        CLEAR(t0)
        la      t1, VI_BASE
        jal     delay
        nop
        sw      t0, 0(t1)
        j       start
        nop
        frob    t0
#include "lib/video.inc"
