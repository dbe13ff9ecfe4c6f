; Each include below is found beside the file that names it, through two
; levels of src/ and one of src/sub/.
        org $80000400
#include src/a.inc
        dw $a0
