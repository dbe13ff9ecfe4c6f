#define BODY nop\
 nop\
 nop
