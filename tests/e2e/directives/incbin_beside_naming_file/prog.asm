; An incbin file is found beside the file whose line names it, also after
; that file's own include returns, and for two files of the same name.
        org $80000400
#include gfx/sprites.inc
#include lvl1/level.inc
#include lvl2/level.inc
        incbin "main.bin"
