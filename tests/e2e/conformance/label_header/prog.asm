; Labels and equ constants are listed in line order with their final values;
; equne constants and equr aliases are not. The first org is not known in
; pass 1, so the origin is the address of the second one.
        org base
        nop                             ; = 0x00000000
        org $80000400
Start:  nop                             ; = 0x00000000
size    equ 16
MixedCase: dw -1                        ; = 0xFFFFFFFF
tmp     equr t0
hidden  equne 5
fwd     equ later+4
        j later                         ; = 0x08000103
later:  nop                             ; = 0x00000000
base    equ $80000000
