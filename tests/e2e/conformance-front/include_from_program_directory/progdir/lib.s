#include deep.s
