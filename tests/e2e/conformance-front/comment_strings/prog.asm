 bogus 'a;b' ; c
 "x ; y
z" ; gone
 '"q"' ; kept
w' ; cut
