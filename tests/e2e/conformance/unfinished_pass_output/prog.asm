; The two constants never resolve, so the run stops after pass 2 and the
; output stays as that pass wrote it: instructions whose operands are known
; are written, data, li and incbin are not once a reference was unknown, and
; an instruction with an unknown operand is left out.
a       equ b+1
b       equ a+1
        nop                             ; = 0x00000000
        dw 5
        addiu t0, t0, 1                 ; = 0x25080001
        dw a
        addiu t0, t0, a
        db 7
        li t0, 1
        lui t0, 1                       ; = 0x3C080001
        report
        incbin "prog.asm"
