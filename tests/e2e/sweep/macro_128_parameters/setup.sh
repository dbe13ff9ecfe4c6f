# 128 parameters: one more than a parameter number can hold.
python3 -c 'print("#define m(" + ",".join("p" for _ in range(128)) + ") 1")' > prog.asm
