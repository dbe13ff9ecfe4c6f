start: nop nop
 nop
