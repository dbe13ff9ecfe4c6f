#define TWICE one:\
Two:
two: nop
TWICE
