first:
second:
#include inc.asm
fourth:
#define TRIPLE one:\
two: \ ignored after the backslash
three:
TRIPLE
ninth:
inc_label:
