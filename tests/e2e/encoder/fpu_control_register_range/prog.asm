; $31 is the number 49 in this language, not a register: never masked to 17.
        org $80000400
        cfc1 t0, fcsr
        ctc1 t0, $31
