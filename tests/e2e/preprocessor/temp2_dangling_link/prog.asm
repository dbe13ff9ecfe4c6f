start:
 nop
 beq zero, zero, start
 nop
