 dcb $4000000, $A5
 nop
