; A file found nowhere is reported by its name as written, as before.
        org $80000400
#include src/a.inc
