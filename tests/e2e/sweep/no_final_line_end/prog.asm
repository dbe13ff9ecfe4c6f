 nop
 dw 1