 org 0x80000400
 nop
 assert 0x80000400
 nop
