; The error halts the pass: the header and the first word stay, unextended.
        dw 0x11223344
        bogus t0
