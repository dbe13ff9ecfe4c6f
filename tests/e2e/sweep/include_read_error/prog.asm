 nop
#include mem.inc
