#include "rom/boot_checksum.h"
