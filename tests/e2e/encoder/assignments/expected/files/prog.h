/* Expected header listing assigned symbols as equ lines, then incbin. */
; VORTEL v1.0.0 header file.
 assert 0x80000400
base  equ 0x80000000
start  equ 0x80000400
limit  equ 0x64
 incbin "prog.bin"
