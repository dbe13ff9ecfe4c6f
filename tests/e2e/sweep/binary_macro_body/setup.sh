# Bodies holding control bytes and bytes above 127, with and without
# parameters ("H" is left out of the first so that it holds no macro name).
# Bytes above 0x81 stand for parameters that HI does not have.
python3 - <<'PY'
high = bytes(range(0x80, 0x100))
plain = bytes(b for b in range(1, 0x80) if b not in b"\n\r\\;H")
source = (b"#define RAW " + plain + b"\n"
          + b"#define HI(a) a " + high[:100] + b"\n"
          + b" RAW\n HI(1)\n")
open("prog.asm", "wb").write(source)
PY
