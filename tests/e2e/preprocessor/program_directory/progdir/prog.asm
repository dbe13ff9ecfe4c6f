start:
#include lib.asm
shared:
