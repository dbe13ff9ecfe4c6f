near: nop
