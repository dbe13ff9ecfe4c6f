 nop
 incbin "mem.bin"
 nop
