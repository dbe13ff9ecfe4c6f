PICK((x, y),chosen:)
OUTER
#define PICK(first, second) second
#define OUTER PICK((a,(b,c)),inner:)
#define LABEL(na me) name:
LABEL(tail)
chosen:
