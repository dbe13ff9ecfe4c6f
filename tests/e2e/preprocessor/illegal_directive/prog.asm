start:
#includes lib.asm ; comment
