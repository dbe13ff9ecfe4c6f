start:
#define    (a) a
