; An incbin file found nowhere still fails with "File not found.".
        org $80000400
#include gfx/a.inc
