mkdir temp2.tmp
