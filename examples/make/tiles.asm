; Tile data, assembled on its own and pulled into the ROM with incbin.
#include "defs.inc"

        dcb     TILE_COUNT*16, $55
