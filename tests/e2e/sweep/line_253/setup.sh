# A statement padded with blanks to exactly 253 characters is assembled.
python3 -c 'print(" nop" + " " * 249)' > prog.asm
