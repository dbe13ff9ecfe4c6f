#include "lib.s"
#include local.s
 bogus
