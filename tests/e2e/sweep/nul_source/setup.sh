# A source that is nothing but NUL bytes, longer than a line may be.
head -c 1000 /dev/zero > prog.asm
