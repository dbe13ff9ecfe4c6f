 nop
 dcb -1, 0
 nop
