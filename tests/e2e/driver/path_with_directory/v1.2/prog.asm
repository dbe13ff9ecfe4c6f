#include shared.inc
start:
 li t0, VALUE
 beq zero, zero, start
 nop
