 BODY
#include defs.s
after: nop
 bogus
