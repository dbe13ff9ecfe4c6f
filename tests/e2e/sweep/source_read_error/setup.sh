# A source whose reads fail even for root (the process's own memory file, read
# from address 0): the run must not pass it off as an empty source.
ln -s /proc/self/mem prog.asm
