; Every data width, strings with the other quote and a comma inside.
 org 0x80000400
start: db "AB", 0, 'x"y,z'
 dh 0x1234, 0xABCDEF
 dw 0x12345678
 dcb 3, 0xFF
 dch 2, 0x1234
 dcw 1, 0x01020304
 db ''
 report
 offset
 assert 0x8000041b
