; Files found beside the file that names them are listed by the paths they
; were opened by.
        org $80000400
#include src/a.inc
