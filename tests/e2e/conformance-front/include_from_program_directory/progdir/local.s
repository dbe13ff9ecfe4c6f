far: nop
