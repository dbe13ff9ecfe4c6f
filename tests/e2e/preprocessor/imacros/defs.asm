dropped_label:
#define ENTRY entry:

dropped_too:
