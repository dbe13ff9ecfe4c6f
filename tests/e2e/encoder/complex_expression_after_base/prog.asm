; After "(sp)" the evaluator steps over the blank and meets "x": code 6.
        lw t0, 4(sp)                    ; = 0x8FA80004
        lw t0, 4(sp) x
        nop
