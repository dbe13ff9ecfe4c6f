; align counts from the address labels get, so under obj it follows obj's
; address, not the file offset.
        org $80000400
        db 1, 2                         ; = 0x01020000
        obj $A4000002
        align 4
moved:  dw moved                        ; = 0xA4000004
        align 16                        ; = 0x00000000 0x00000000
        objend
after:  dw after                        ; = 0x80000410
        align size                      ; = 0x00000000
        dw 0                            ; = 0x00000000
size    equ 8
