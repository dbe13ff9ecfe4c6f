; Names that depend on each other: an error without a file or line.
a       equ b+1
b       equ a+1
