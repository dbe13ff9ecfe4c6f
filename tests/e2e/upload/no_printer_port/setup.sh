#!/bin/bash
# A full 4096-byte boot header, and the 2 MB image kept outside the compared
# tree: it goes through a link to the program's scratch directory.
python3 -c "open('header', 'wb').write(bytes((i * 5 + 1) & 255 for i in range(4096)))"
ln -s "$PROGDIR/prog.bin" prog.bin
