#define PAIR(a, ) a
