; A branch one word too far warns and takes no room: "back" stays at $80000400.
        org $80000400
        beq t0, t1, $80020404
back:   beq t0, t1, $80020400           ; = 0x11097FFF
        j back                          ; = 0x08000100
