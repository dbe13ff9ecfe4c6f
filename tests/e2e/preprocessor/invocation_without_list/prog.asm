#define WRAP(a) a
start:
WRAP start
