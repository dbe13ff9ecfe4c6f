 objend
 org 0
 obj 0x100
 obj 0x200
 org 0x300
 objend
 dcb 0, 5
 watch 0x204
 nop
 nop
 report
