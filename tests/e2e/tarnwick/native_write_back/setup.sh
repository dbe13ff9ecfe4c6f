#!/bin/bash
# Generates image.z64 with a deterministic byte pattern.
set -e
python3 "$CASE_DIR/../make_image.py" 4160 native 80371240
