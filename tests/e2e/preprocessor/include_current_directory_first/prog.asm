; Files that exist in the current directory or beside the program are taken
; from there, as before, even when the naming file's directory has one too.
        org $80000400
#include src/a.inc
