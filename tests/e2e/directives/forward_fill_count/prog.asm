; The fill count is defined further down: the label behind the fill is
; unknown in pass 1, and the branch before it is only written in pass 3.
 beq zero, zero, after
 nop
 dcb size, 0xEE
after: nop
 dw after
size equ 4
