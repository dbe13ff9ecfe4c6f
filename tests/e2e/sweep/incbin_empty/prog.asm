before: nop
 incbin "empty.bin"
after: dw before, after
