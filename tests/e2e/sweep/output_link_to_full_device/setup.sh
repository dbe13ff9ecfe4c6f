# The output name is a link to a device that takes no data.
ln -s /dev/full prog.bin
head -c 4096 /dev/zero > header
