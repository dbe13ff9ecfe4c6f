/* Source file named like a header, holding one labelled nop. */
; The header name derived from prog.h is prog.h.
start: nop
