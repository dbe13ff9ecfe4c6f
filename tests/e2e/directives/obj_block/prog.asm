; A block assembled for another address stays in place in the output.
 org 0x80000800
 dw 1
 obj 0x80100000
inner: dw inner
 dcb 0x3C, 0
 objend
after: dw after, inner
 report
