#include a.asm
