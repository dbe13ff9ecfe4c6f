b: nop
c: bogus