; header comment
start: ; first label

#INCLUDE part.asm ; trailing
finish: