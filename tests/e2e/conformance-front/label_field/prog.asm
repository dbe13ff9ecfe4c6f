	nop
lab:nop
 : nop
Lab2 nop
 watch 12
here: nop
:lab3 nop
