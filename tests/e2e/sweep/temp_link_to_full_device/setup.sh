# A link is never written through, not even to a device that takes no data.
ln -s /dev/full temp.tmp
