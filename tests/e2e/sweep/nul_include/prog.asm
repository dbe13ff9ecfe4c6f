 nop
#include zeros.inc
 nop
