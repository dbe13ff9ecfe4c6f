# 64 distinct files each including the next: one level past the bound.
for i in $(seq 1 64); do printf '#include i%d.asm\n' "$((i + 1))" > "i$i.asm"; done
printf ' nop\n' > i64.asm
printf '#include i1.asm\n' > prog.asm
