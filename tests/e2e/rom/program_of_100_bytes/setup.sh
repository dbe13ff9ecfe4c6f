#!/bin/bash
# A 4096-byte boot header with a deterministic pattern.
python3 -c "open('header', 'wb').write(bytes((i * 7 + 3) & 255 for i in range(4096)))"
