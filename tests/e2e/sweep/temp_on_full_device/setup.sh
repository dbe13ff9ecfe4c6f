# "temp.tmp" can be opened but takes no data.
ln -s /dev/full temp.tmp
