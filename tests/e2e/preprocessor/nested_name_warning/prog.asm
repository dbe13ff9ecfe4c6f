#define lbl start
#define lblx other
lblx:
