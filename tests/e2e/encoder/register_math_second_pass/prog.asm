; Arithmetic on a register passes silently while a label is still unknown
; and fails in the pass in which everything is known.
        addiu t0, t0, later+sp
later:  nop
