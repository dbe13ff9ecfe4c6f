 li t0, 0x1234
 li t0, 0x8000
 li t0, -1
 li t0, 0x12345678
 la t0, 0x80001234
 move t0, t1
 li t0, later
 la a0, later
later: report
