; Warnings only: the output is complete, so the rule is written.
        dcb 0, 5
        nop
