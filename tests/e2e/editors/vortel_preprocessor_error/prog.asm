; A diagnostic right after the progress dots, with no empty line before it.
#ifdef DEBUG
        nop
