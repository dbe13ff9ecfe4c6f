; blob.bin lies only beside the assembler; empty.bin adds nothing.
 org 0x80000000
 incbin "blob.bin"
 incbin "empty.bin"
end: dw end
