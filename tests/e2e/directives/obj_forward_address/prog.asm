; The block's address is defined further down: pass 1 opens no block and
; warns at objend; pass 2 assembles the block and reports nothing more.
 obj base
here: dw here
 objend
 report
base equ 0x80100000
