; A small program of its own: counts down and starts again.
#include "defs.inc"

        org     PROGRAM_START
start:
        li      t0, TILE_COUNT
loop:
        addiu   t0, t0, -1
        bne     t0, zero, loop
        nop
        j       start
        nop

; Level data made by another tool, pulled in as it is.
levels:
        incbin  "levels.dat"
