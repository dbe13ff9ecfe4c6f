 nop
#include ./prog.asm
