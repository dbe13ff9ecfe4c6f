#!/bin/bash
# A full 4096-byte boot header in the current directory; the program's
# directory holds a different, shorter one that must not be used.
python3 -c "open('header', 'wb').write(bytes((i * 7 + 3) & 255 for i in range(4096)))"
