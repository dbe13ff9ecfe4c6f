start: nop
