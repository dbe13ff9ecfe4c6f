# "temp.tmp" is a link into a directory that does not exist.
ln -s missing/temp.tmp temp.tmp
