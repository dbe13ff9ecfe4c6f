# A pipe without a reader: refused at once, not waited on.
mkfifo temp.tmp
