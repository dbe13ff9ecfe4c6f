# The target of a dangling link is not created.
ln -s created.txt temp.tmp
