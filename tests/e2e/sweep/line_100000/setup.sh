# A line of 100,000 characters after an ordinary one.
python3 -c 'print(" nop"); print("x" * 100000)' > prog.asm
