start:
#include "no such.asm" ; comment
