 nop
here: nop
 watch 16