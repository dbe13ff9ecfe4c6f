a: nop
#include b.s