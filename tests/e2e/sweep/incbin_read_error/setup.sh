# A regular file whose reads fail even for root: the process's own memory file
# read from address 0. Its size reads as 0.
ln -s /proc/self/mem mem.bin
