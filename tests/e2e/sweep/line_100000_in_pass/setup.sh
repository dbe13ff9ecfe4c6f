# A macro whose expansion is a line of 57,600 characters: only the passes
# read it, and they must stop at it.
python3 - <<'PY'
lines = ["#define A " + "x" * 240, "#define B " + "A" * 240, " B"]
open("prog.asm", "w").write("\n".join(lines) + "\n")
PY
