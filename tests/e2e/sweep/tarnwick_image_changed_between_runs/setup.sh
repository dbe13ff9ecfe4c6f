# A first run stamps the image; then a byte of the checksummed range changes.
# The second run (the case's command) must show the first run's words as old
# and write new ones, changing nothing but the eight check bytes.
python3 "$CASE_DIR/../../tarnwick/make_image.py" 8192 native 80371240
"$PROGDIR/tarnwick" image.z64 > /dev/null
printf '\xff' | dd of=image.z64 bs=1 seek=5000 conv=notrunc status=none
