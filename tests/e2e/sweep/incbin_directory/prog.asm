 nop
 incbin "folder"
