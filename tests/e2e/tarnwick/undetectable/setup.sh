#!/bin/bash
# Generates image.z64 with a deterministic byte pattern.
set -e
python3 "$CASE_DIR/../make_image.py" 4160 native 00000000 80 80
