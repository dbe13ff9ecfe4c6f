; Items are written most significant byte first; bits above an item's width
; are dropped. "fill" and "items" are defined further down: an unknown fill
; value still moves the location counter, an unknown count leaves it unknown,
; and nothing is written until the second pass.
        org $80000400
start:  db "AB", 0, 'x'                 ; = 0x41420078
        db 300, -1, "'", 0              ; = 0x2CFF2700
        db "a,b;", ''                   ; = 0x612C623B
        dh $12345, -2                   ; = 0x2345FFFE
        dw $12345678, start             ; = 0x12345678 0x80000400
        dcb 3, $1FF
        db 7                            ; = 0xFFFFFF07
        dch 2, $ABCD                    ; = 0xABCDABCD
        dcw 2, fill                     ; = 0x00C0FFEE 0x00C0FFEE
        dcb 0, 5
        dcb items, $EE                  ; = 0xEEEEEEEE
        incbin "blob.bin"               ; = 0x01020304 0x05060708
end:    dw end-start                    ; = 0x00000034
fill    equ $C0FFEE
items   equ 4
