#!/usr/bin/env python3
"""Writes image.z64: SIZE bytes of a deterministic pattern, the first word MAGIC (hex),
check words 01..08, optionally bytes 8 and 9 given in hex, then byte-swapped if asked.

Usage: make_image.py SIZE native|swap MAGIC [BYTE8 BYTE9]
"""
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
