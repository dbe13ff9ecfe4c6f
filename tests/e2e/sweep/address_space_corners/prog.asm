; Labels at the corners of the 32-bit space; the counter wraps past the top.
 org 0
zero_start: nop
 org $7ffffffc
below_half: nop
half: nop
 org $fffffffc
top: nop
wrapped: nop
 obj $ffffffff
odd_top: db 1
odd_wrapped: db 2
 objend
 dw zero_start, below_half, half, top, wrapped, odd_top, odd_wrapped
 report
