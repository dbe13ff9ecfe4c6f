#define PAIR(a\b) a
