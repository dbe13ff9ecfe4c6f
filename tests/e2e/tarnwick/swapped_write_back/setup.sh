#!/bin/bash
# Generates image.z64 with a deterministic byte pattern.
set -e
set -- 4160 swap 80371240
python3 - "$@" <<'EOF'
import sys
size, swap, magic = int(sys.argv[1]), sys.argv[2] == "swap", sys.argv[3]
x, data = 12345, bytearray(size)
for i in range(size):
    x = (x * 1103515245 + 12345) & 0xFFFFFFFF
    data[i] = (x >> 16) & 0xFF
data[0:4] = bytes.fromhex(magic)
data[0x10:0x18] = bytes(range(1, 9))
if len(sys.argv) > 4:
    data[8], data[9] = int(sys.argv[4], 16), int(sys.argv[5], 16)
if swap:
    data[0::2], data[1::2] = data[1::2], data[0::2]
open("image.z64", "wb").write(data)
EOF
