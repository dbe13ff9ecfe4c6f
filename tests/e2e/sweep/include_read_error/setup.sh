# An include whose reads fail, as for the source.
ln -s /proc/self/mem mem.inc
