# A 4 GB sparse image with the native magic, kept beside the work directory
# (linked in) so the comparison of the work directory does not read 4 GB.
printf '\x80\x37\x12\x40' > ../big.z64
truncate -s 4G ../big.z64
ln -s ../big.z64 big.z64
