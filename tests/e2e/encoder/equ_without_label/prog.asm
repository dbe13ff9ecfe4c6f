size    equ 5
        addiu t0, zero, size            ; = 0x24080005
        equ 6
