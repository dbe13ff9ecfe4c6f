; A register in a data list is rejected after the items before it were
; written: the binary holds 0x11 0x22 0x33 0x44 0x01 0x02.
        dw $11223344
        db 1, 2, t0
        db 3
