mkdir temp.tmp
