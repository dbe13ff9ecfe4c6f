# 118 parameters and a body fill a 251-character definition line; an
# invocation with 118 arguments puts the last one in place.
python3 - <<'PY'
definition = "#define m(" + "p," * 117 + "z) dw z"
invocation = " m(" + "1," * 117 + "7)"
open("prog.asm", "w").write("\n".join([definition, invocation]) + "\n")
PY
