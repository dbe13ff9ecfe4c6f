# 63 files each including the next: with the source, 64 levels, the most allowed.
for i in $(seq 1 63); do printf 'l%d:\n#include i%d.asm\n' "$i" "$((i + 1))" > "i$i.asm"; done
printf ' nop\n' > i63.asm
printf '#include i1.asm\n' > prog.asm
