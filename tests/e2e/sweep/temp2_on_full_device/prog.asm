#define X nop
 X
