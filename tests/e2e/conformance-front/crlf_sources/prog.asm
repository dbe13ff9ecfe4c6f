 watch 8
start: nop ; first
#include part.s
#define TWO nop\
 nop
loop: TWO
