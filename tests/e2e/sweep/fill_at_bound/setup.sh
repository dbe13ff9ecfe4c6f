# The 64 MB output goes through a symlink to a file beside the work directory,
# so it is not committed; the statistics line tells its size.
ln -s ../fill.bin prog.bin
