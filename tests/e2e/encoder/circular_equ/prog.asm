first   equ second+1
second  equ first+1
        nop                             ; = 0x00000000
