/* Expected header whose incbin path keeps the output's directory. */
; VORTEL v1.0.0 header file.
 assert 0x0
value  equ 0x1234
start  equ 0x0
 incbin "v1.2/prog.bin"
