; A run that fails writes no dependency file: make must not trust it.
        frobnicate t0
