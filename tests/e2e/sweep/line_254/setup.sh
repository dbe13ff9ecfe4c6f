# One character more than a line may hold.
python3 -c 'print(" nop"); print(" nop" + " " * 250)' > prog.asm
