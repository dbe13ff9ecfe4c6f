; A warning in the main file, then an error in an include that halts the pass.
        dcb 0, $ff
#include lib/macros.inc
        nop
