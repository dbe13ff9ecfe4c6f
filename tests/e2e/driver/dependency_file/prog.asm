; Everything read goes into prog.d: the source, the includes and the incbin file.
#include "defs.inc"
        incbin "level one.bin"
        dw SIZE
