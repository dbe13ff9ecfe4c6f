# "temp2.tmp" can be opened but takes no data.
ln -s /dev/full temp2.tmp
