 nop
 dcw $1000001, 1
