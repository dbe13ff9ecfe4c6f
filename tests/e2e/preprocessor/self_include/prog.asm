start:
#include prog.asm
