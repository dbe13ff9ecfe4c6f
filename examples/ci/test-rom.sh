#!/bin/sh
# Assembles sum.asm into a ROM image and checks in the emulator what it computed.
# Any failure fails the build: an assembly error or warning, a wrong sum, or a
# program that does not get through 60 frames within n64shot's time bound.
set -e
vortel sum -r
n64shot sum.bin --frames 60 --expect 0x80200000=000013ba
