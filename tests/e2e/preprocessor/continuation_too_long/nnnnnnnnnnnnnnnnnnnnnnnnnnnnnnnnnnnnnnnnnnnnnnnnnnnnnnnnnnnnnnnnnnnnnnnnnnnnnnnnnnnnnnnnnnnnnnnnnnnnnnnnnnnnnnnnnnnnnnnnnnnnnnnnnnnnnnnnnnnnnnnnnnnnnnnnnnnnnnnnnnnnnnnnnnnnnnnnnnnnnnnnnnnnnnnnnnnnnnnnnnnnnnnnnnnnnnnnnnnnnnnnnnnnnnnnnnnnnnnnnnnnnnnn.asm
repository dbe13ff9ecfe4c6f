start:
#include inc.asm
