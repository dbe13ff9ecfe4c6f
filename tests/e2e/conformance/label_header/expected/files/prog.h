/* Expected header: an assert line, one equ per symbol, then incbin. */
; VORTEL v1.0.0 header file.
 assert 0x80000400
start  equ 0x80000400
size  equ 0x10
mixedcase  equ 0x80000404
fwd  equ 0x80000410
later  equ 0x8000040c
base  equ 0x80000000
 incbin "prog.bin"
