# 100,001 labels, a jump over all of them and a reference back to the first.
python3 - <<'PY'
lines = [" j last"] + ["l%d:" % i for i in range(100000)] + ["last: dw l0, l99999"]
open("prog.asm", "w").write("\n".join(lines) + "\n")
PY
