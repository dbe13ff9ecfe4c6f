; A failed operand is reported with the last code written. Below, the
; division by zero inside the group is followed by a literal above 32 bits:
; a warning, nothing written, the location counter unchanged. Without the
; group the division fails at the top level, which stops at once: an error.
        dw 1                            ; = 0x00000001
        dw (1/0)+4294967296
here:   dw here                         ; = 0x00000004
        dw 1/0+4294967296
        dw 2
