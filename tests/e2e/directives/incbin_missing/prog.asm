 nop
 incbin "missing.bin"
 nop
