#imacros defs.asm
ENTRY
#include more.asm
entry:
