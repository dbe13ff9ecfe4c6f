 nop
 incbin "pipe.bin"
