; Root reads any file whatever its permission bits: a path through a regular
; file cannot be read by anyone.
 nop
 incbin "data.bin/inner.bin"
