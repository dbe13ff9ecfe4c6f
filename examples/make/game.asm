; The ROM: its code, then the tiles that tiles.asm assembles.
#include "defs.inc"

        org     PROGRAM_START
start:
        la      t0, tiles
        j       start
        nop
tiles:
        incbin  "tiles.bin"
