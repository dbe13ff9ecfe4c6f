# Someone else's file behind a link named like a work file keeps its content.
ln -s victim.txt temp2.tmp
