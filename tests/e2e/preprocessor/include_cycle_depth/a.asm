#include b.asm
