# 127 one-letter parameters need a definition line longer than 253 characters.
python3 -c 'print("#define m(" + ",".join("p" for _ in range(127)) + ") 1")' > prog.asm
