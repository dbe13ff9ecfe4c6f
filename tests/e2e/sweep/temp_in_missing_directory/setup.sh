# "temp.tmp" is a link into a directory that does not exist: refused as a link.
ln -s missing/temp.tmp temp.tmp
